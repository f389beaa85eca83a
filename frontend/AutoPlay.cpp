/*
 * Plays quick battles by moving through stages, one BeforeFrame call per frame: wait for the main
 * menu, start the battle, play it, then go back to the menu or stop. The constructor takes over
 * the game's tick and local clock and the destructor gives them back; with no games to play both
 * leave them alone. A false from BeforeFrame ends the run, and ExitCode tells whether it failed.
 * The settings come through a reader function, so they can be supplied without the environment.
 */
#include "AutoPlay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DateUtils.h"
#include "GameClock.h"
#include "KDrawBatchQueue.h"
#include "KGraphicBase.h"
#include "KLog.h"
#include "KSound.h"
#include "KSystem.h"
#include "KWindow.h"
#include "MainMenu.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "QuickBattleMenu.h"
#include "SaveGames.h"
#include "Screens.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

/** A whole number from `low` to `high`, or false for anything else (sign, spaces, junk, range). */
bool parseWhole(const char* text, long long low, long long high, long long* out) {
  // strtoull skips spaces and accepts a sign, and would turn "-1" into a huge number, so the first
  // character must be a digit.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // errno catches numbers past 64 bits and the end pointer catches "12x". The upper bound is
  // compared unsigned, before the cast, because a value above the signed range would turn
  // negative.
  if (errno != 0 || *end != '\0' || value > static_cast<unsigned long long>(high)) return false;
  if (static_cast<long long>(value) < low) return false;
  *out = static_cast<long long>(value);
  return true;
}

/** Reads variable `name` into `out` when it is set; a bad value is logged and changes nothing. */
bool readWhole(const char* (*get)(const char*), const char* name, long long low, long long high, long long* out) {
  const char* text = get(name);
  if (text == nullptr || *text == '\0') return false;
  if (parseWhole(text, low, high, out)) return true;
  logMessage("Autoplay: %s=\"%s\" is not a whole number from %lld to %lld; ignored FAILED", name, text, low, high);
  return false;
}

const char* fromEnvironment(const char* name) { return std::getenv(name); }

// The date every autoplay save carries: 15 December 2026, 12:00:00.
bool fixedLocalClock(LocalTime* out) {
  out->year = 2026;
  // Days count from 0: the months before December 2026 hold 334 days, and 14 more lead to the
  // 15th.
  out->yearDay = 348;
  out->hour = 12;
  out->minute = 0;
  out->second = 0;
  return true;
}

// The clock starts well above 0 so that no "since" reading of the first frames is negative.
constexpr uint32_t kFirstTick = 100000;

}  // namespace

AutoPlaySettings ReadAutoPlaySettings(const char* (*get)(const char* name)) {
  AutoPlaySettings settings;
  long long value = 0;
  // The seed has a flag of its own because 0 is a valid seed.
  if (readWhole(get, "KELVARN_TEST_SEED", 0, 0xffffffffLL, &value)) {
    settings.seeded = true;
    settings.seed = static_cast<uint32_t>(value);
  }
  if (readWhole(get, "KELVARN_TEST_AUTOPLAY", 0, 100000, &value)) settings.games = static_cast<int32_t>(value);
  if (readWhole(get, "KELVARN_TEST_AUTOPLAY_MAP", 0, QuickBattleMenu::kMaxMaps - 1, &value)) {
    settings.mapNumber = static_cast<int32_t>(value);
  }
  if (readWhole(get, "KELVARN_TEST_AUTOPLAY_FRAMES", 1, 100000000, &value)) {
    settings.frameLimit = static_cast<int32_t>(value);
  }
  return settings;
}

AutoPlaySettings AutoPlaySettingsFromEnvironment() { return ReadAutoPlaySettings(fromEnvironment); }

AutoPlay::AutoPlay(const AutoPlaySettings& settings) : settings_(settings) {
  if (!Playing()) return;
  tick_ = kFirstTick;
  SetGameTickOverride(true, tick_);
  SetLocalClock(fixedLocalClock);
  char seed[32] = "from the clock";
  if (settings_.seeded) std::snprintf(seed, sizeof seed, "%u", settings_.seed);
  logMessage("Autoplay: %d game(s) on quick battle map %d, at most %d frames each, seed %s", settings_.games,
             settings_.mapNumber, settings_.frameLimit, seed);
}

AutoPlay::~AutoPlay() {
  if (!Playing()) return;
  SetGameTickOverride(false);
  SetLocalClock(nullptr);
}

// A failure sticks, whatever a later call says. The false returned lets BeforeFrame pass it
// straight on as the end of the run.
bool AutoPlay::stop(bool failed) {
  failed_ = failed_ || failed;
  stage_ = Stage::Done;
  return false;
}

bool AutoPlay::BeforeFrame() {
  if (!Playing()) return true;
  if (stage_ == Stage::Done) return false;
  // The first call sets 100020, the next 100040. The step comes before the stage's work, so that
  // whatever the stage starts already sees this frame's time.
  tick_ += kAutoPlayFrameMs;
  SetGameTickOverride(true, tick_);

  switch (stage_) {
    case Stage::ToMenu: {
      // The first frames and the frame after a game's end belong to the main menu.
      MainMenu* menu = GetMainMenu();
      // Waiting for the menu is not counted: the frame limit applies to the playing stage alone.
      if (menu == nullptr || !IsScreenActive(ScreenId::MainMenu)) return true;
      menu->GoToQuickBattle();
      stage_ = Stage::ToStart;
      return true;
    }
    case Stage::ToStart:
      return startGame();
    case Stage::Playing:
      break;
    case Stage::Done:
      return false;
  }

  ++gameFrames_;
  TurnManager* turns = GetTurnManager();
  // The end is tested before the limit, so a game found over in the first frame past the limit
  // still counts as played.
  if (turns != nullptr && turns->IsGameOver()) {
    finishGame(*turns);
    return stage_ != Stage::Done;
  }
  if (gameFrames_ > settings_.frameLimit) {
    logMessage("Autoplay: game %d did not end within %d frames FAILED", gamesPlayed_ + 1, settings_.frameLimit);
    return stop(true);
  }
  EndHumanTurnAtOnce();
  return true;
}

bool EndHumanTurnAtOnce() {
  TurnManager* turns = GetTurnManager();
  const MapManager* map = GetMapManager();
  // A false here is no failure: BeforeFrame ignores it and tries again in the next frame, which
  // lets a fight or delivery run out.
  if (turns == nullptr || map == nullptr || !map->IsGameStarted() || !IsHumanPlayer(turns->currentPlayer) ||
      FightIsBusy() || EventsDelivering()) {
    return false;
  }
  turns->EndTurn();
  return true;
}

bool AutoPlay::startGame() {
  QuickBattleMenu* menu = GetQuickBattleMenu();
  // The main menu was told to go to this screen in the frame before, so it is expected to be
  // active by now; there is no second try.
  if (menu == nullptr || !IsScreenActive(ScreenId::QuickBattle) || !menu->StartBattleOn(settings_.mapNumber)) {
    logMessage("Autoplay: quick battle map %d is not listed as playable FAILED", settings_.mapNumber);
    return stop(true);
  }
  gameFrames_ = 0;
  stage_ = Stage::Playing;
  logMessage("Autoplay: game %d starts", gamesPlayed_ + 1);
  return true;
}

void AutoPlay::logEngineFigures(int32_t game) {
  // What the engine itself holds: unlike the process's figures these must come back exactly to
  // the same values after every game, whatever the layers below the engine keep.
  const KGraphicBase::LiveFigures pictures = KGraphicBase::liveFigures();
  const KSound::LiveFigures sounds = KSound::liveFigures();
  AppController* app = GetAppController();
  // Without a window the texture count is logged as -1.
  KWindow* window = app ? app->GetWindow() : nullptr;
  logMessage("Autoplay: game %d engine: pictures %d, images %d, image bytes %llu KB, device textures %d, "
             "draw batches %d, sounds %d, voices %d, stream threads %d",
             game, pictures.pictures, pictures.images, static_cast<unsigned long long>(pictures.imageBytes / 1024),
             window ? window->liveDeviceTextures() : -1, KDrawBatchQueue::liveBatches(), sounds.sounds, sounds.voices,
             sounds.streamThreads);
}

// Counts the game, then logs, saves and measures it while it is still there; the end-of-game OK
// comes last because it leaves the game. Neither a full load screen nor a failed save stops the
// run or changes the exit code.
void AutoPlay::finishGame(TurnManager& turns) {
  const MapManager* map = GetMapManager();
  const int32_t game = ++gamesPlayed_;

  // Room for a comma and three characters per region, plus the final zero; the result reads like
  // "0,2,1".
  char owners[4 * kMaxRegions + 1] = "";
  const int count = map ? (map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions) : 0;
  for (int k = 0; k < count; ++k) {
    const size_t used = std::strlen(owners);
    std::snprintf(owners + used, sizeof owners - used, k ? ",%d" : "%d", map->regions[k].owner);
  }
  logMessage("Autoplay: game %d ended in frame %d, round %d: \"%s\"; owners %s", game, gameFrames_, turns.turn,
             turns.endLines[0], owners);

  if (NextSaveNumberWithRoom() < 0) {
    logMessage("Autoplay: game %d is not saved: the load screen has no room for another save", game);
  } else {
    char name[64];
    std::snprintf(name, sizeof name, "Autoplay game %d", game);
    int32_t number = -1;
    const SaveOutcome outcome = SaveQuickBattle(name, &number);
    if (outcome == SaveOutcome::Saved) logMessage("Autoplay: game %d saved as save %d", game, number);
    else logMessage("Autoplay: game %d could not be saved FAILED", game);
  }

  KProcessFigures figures;
  if (readProcessFigures(&figures)) {
    logMessage("Autoplay: game %d figures: working set %llu KB, private bytes %llu KB, handles %u", game,
               static_cast<unsigned long long>(figures.workingSet / 1024),
               static_cast<unsigned long long>(figures.privateBytes / 1024), figures.handles);
  } else {
    logMessage("Autoplay: game %d figures: the system gave none", game);
  }
  logEngineFigures(game);

  turns.PressEndOfGameOk();
  if (game >= settings_.games) {
    stop(false);
    return;
  }
  stage_ = Stage::ToMenu;
}
