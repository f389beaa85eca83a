// What the program must find in its data folder before the first menu frame, and what the
// player is told when it is not there. Without the data folder, or with a picture that the
// splash or the menus load at start-up missing or unreadable, the game would open a blank
// window or a menu without buttons and say nothing; the program names the file and where it
// looked instead, in a message box, and ends.
#pragma once

#include <string>

#include "Screens.h"

class StartupCheck : public PictureLoadWatch {
 public:
  /** The data folder beside the program is there; false, with the message, when it is not. */
  bool CheckDataFolder();
  /** Every start-up picture is reported here; the first that failed makes the message. */
  void PictureLoaded(const char* relative, bool loaded) override;

  bool Failed() const { return !message_.empty(); }
  /** The text of the box: what is wrong, the full path looked at, what the player can do. */
  const std::string& Message() const { return message_; }

 private:
  void fail(std::string message);

  std::string message_;
};
