// The game the file targets read into: the text files of the default data copied below the run
// folder, which becomes the game's file root, each quick battle map's drawing made of one square
// a region; quick battle map 0 chosen; a save of its game (save 0, the one chosen for loading)
// made from it; pictures that are 64 x 64 stand-ins and draw nothing. A target overwrites one
// file with its input and runs that file's reader; the whole-game targets write whole folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/** The map folder and the save folder, as the game names them ('\' separators, ending with one). */
constexpr const char* kMapFolder = "data\\QuickBattle\\map0\\";
constexpr const char* kSaveFolder = "save\\QuickBattle\\save0\\";

/** The game selection of a fresh program: quick battle map 0, no campaign map, no save. */
void ChooseQuickBattleMap0();

class GameWorld {
 public:
  /** The world, made on the first call. */
  static GameWorld& Get();

  /** The platform path of a game file named with '\' separators. */
  std::string full(const std::string& relative) const;
  /** Writes the input as the game file `relative`. */
  void write(const std::string& relative, const uint8_t* data, size_t size) const;

  /**
   * Players, map, units, cards, turns and events of map 0 as the session makes them, each made
   * again when `renew` names it (every manager's own Init then starts it afresh); the others are
   * kept. The random numbers start over.
   */
  enum Manager : unsigned { Players = 1, Map = 2, Units = 4, Cards = 8, Turns = 16, Events = 32, All = 63 };
  void renew(unsigned managers);

 private:
  GameWorld();
  std::string root_;
};

}  // namespace fuzz
