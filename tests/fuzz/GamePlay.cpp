#include "GamePlay.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "AutoPlay.h"
#include "CardManager.h"
#include "EventManager.h"
#include "FightManager.h"
#include "FuzzInput.h"
#include "FuzzWorld.h"
#include "GameClock.h"
#include "GameHost.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "ItemSlots.h"
#include "KLog.h"
#include "KNullRenderer.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "QuickBattleMenu.h"
#include "Screens.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// The budgets of a turn are built from the rules' pace (the orders' and the deliveries' frames
// are GameLimits.h's):
// - a computer player acts once every ten frames: its timer grows by 0.1 a frame, it acts once
//   the timer reaches 1 and starts again from 0 (TurnManager::ComputerStep), and it neither acts
//   nor counts while an order or a delivery plays out;
constexpr int64_t kComputerActionFrames = 10;
// - a turn takes a frame to begin and one to be found done (the frame in which its player has
//   nothing left to do, or in which the autoplay seam ends a human's turn).
constexpr int64_t kTurnEdgeFrames = 2;

/** A fight of `falls` fallen units, or a move (no fall), ends within these frames. */
int64_t orderFrames(int64_t falls) { return kFightFramesPerFall * falls + kFightFramesExtra + kMoveFrames; }

constexpr const char* kFirstLine = "@@ ";
constexpr uint32_t kFirstTick = 100000;  // as the autoplay seam's clock: no "since" of the first frames is negative

[[noreturn]] void broke(const char* format, ...) K_PRINTF_FORMAT(1, 2);
void broke(const char* format, ...) {
  std::fputs("fuzz: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

bool traceOn() {
  const char* trace = std::getenv("KELVARN_FUZZ_TRACE");
  return trace != nullptr && *trace == '1';
}

int64_t positive(int64_t value) { return value > 0 ? value : 0; }

int regionCount(const MapManager* map) {
  if (map == nullptr) return 0;
  return map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
}

/** The reinforcements applied so far, of every player. */
int64_t reinforcementsApplied() {
  const EventManager* events = GetEventManager();
  int64_t applied = 0;
  if (events == nullptr) return 0;
  for (const auto& list : events->reinforcements) {
    for (const ReinforcementRecord& r : list) applied += r.applied != 0;
  }
  return applied;
}

/**
 * The most actions the current player, a computer, can still take in this phase, from what it
 * holds now.
 */
int64_t computerActionsLeft(const TurnManager& turns) {
  const int32_t c = turns.currentPlayer;
  const MapManager* map = GetMapManager();
  if (turns.phase == kPlacementPhase) {
    // Each action buys (a purchase takes at least one of a stock: one that takes nothing is never
    // made), places a waiting unit or card (each purchase is placed by an action of its own), or
    // finds nothing and ends the turn.
    int64_t stock = 0, waiting = 0;
    if (const PlayerRecord* record = PlayerAt(c)) {
      for (const int32_t amount : record->resources) stock += positive(amount);
      stock += positive(record->recruits);
    }
    if (c >= 0 && c < kMaxPlayers) {
      if (const UnitManager* units = GetUnitManager()) waiting += ListLength(units->pendingUnits[c], kWaitingCapacity);
      if (const CardManager* cards = GetCardManager()) waiting += ListLength(cards->warehouses[c], kWaitingCapacity);
    }
    return 2 * stock + waiting + 1;
  }
  // Each action gives an order, or has its region refused (the region gives up its right to act
  // this round), or first takes another region; a region conquered in the turn may act too.
  int64_t mayAct = 0;
  const int regions = regionCount(map);
  for (int k = 0; k < regions; ++k) mayAct += map->regions[k].owner == c && map->regions[k].mayAct;
  return 2 * (mayAct + regions) + 1;
}

/** The frames the current player's turn may take, from now on, while nothing plays out. */
int64_t turnFrames(const TurnManager& turns) {
  const PlayerRecord* record = PlayerAt(turns.currentPlayer);
  if (record == nullptr || record->playingType == HUMAN) return kTurnEdgeFrames;  // ended at once
  return kComputerActionFrames * (computerActionsLeft(turns) + 1) + kTurnEdgeFrames;
}

const char* phaseName(int32_t phase) { return phase == kPlacementPhase ? "placement" : "move"; }

/** After every frame: what is listed exists, holds something and is listed once; owners are players. */
void checkHoldsTogether(int32_t frame) {
  const MapManager* map = GetMapManager();
  const UnitManager* units = GetUnitManager();
  const CardManager* cards = GetCardManager();
  const TurnManager* turns = GetTurnManager();
  if (map == nullptr || units == nullptr || cards == nullptr || turns == nullptr) {
    broke("frame %d: a manager of the game in play is gone", frame);
  }
  const int32_t players = CurrentPlayerCount();
  static uint8_t stackSeen[kMaxUnitStacks], cardSeen[kMaxCardInstances];
  std::memset(stackSeen, 0, sizeof stackSeen);
  std::memset(cardSeen, 0, sizeof cardSeen);
  auto stack = [&](int32_t id, const char* where, int32_t which) {
    if (!units->IsLiveStack(id)) broke("frame %d: %s %d lists stack %d, which does not exist", frame, where, which, id);
    if (units->stacks[id].amount < 1) {
      broke("frame %d: %s %d lists stack %d, which holds %d units", frame, where, which, id, units->stacks[id].amount);
    }
    if (stackSeen[id]++) broke("frame %d: stack %d is listed twice (again by %s %d)", frame, id, where, which);
  };
  auto card = [&](int32_t id, const char* where, int32_t which) {
    if (!cards->IsLiveInstance(id)) broke("frame %d: %s %d lists card %d, which does not exist", frame, where, which, id);
    if (cards->instances[id].amount < 1) {
      broke("frame %d: %s %d lists card %d, which holds %d", frame, where, which, id, cards->instances[id].amount);
    }
    if (cardSeen[id]++) broke("frame %d: card %d is listed twice (again by %s %d)", frame, id, where, which);
  };
  for (int k = 0; k < regionCount(map); ++k) {
    const RegionState& region = map->regions[k];
    if (region.owner < -1 || region.owner >= players) {
      broke("frame %d: region %d is owned by %d, who is no player of the game's %d", frame, k, region.owner, players);
    }
    for (int i = 0; i < kMaxStacksPerRegion && region.units[i] != -1; ++i) stack(region.units[i], "region", k);
    for (int i = 0; i < kMaxCardsPerRegion && region.cards[i] != -1; ++i) card(region.cards[i], "region", k);
  }
  for (int32_t p = 0; p < kMaxPlayers; ++p) {
    for (int i = 0; i < kWaitingCapacity && units->pendingUnits[p][i] != -1; ++i) {
      stack(units->pendingUnits[p][i], "the waiting units of player", p);
    }
    for (int i = 0; i < kWaitingCapacity && cards->warehouses[p][i] != -1; ++i) {
      card(cards->warehouses[p][i], "the warehouse of player", p);
    }
  }
  if (players > 0 && (turns->currentPlayer < 0 || turns->currentPlayer >= players)) {
    broke("frame %d: the turn is player %d's, who is no player of the game's %d", frame, turns->currentPlayer, players);
  }
}

/** Something that plays out (an order, a delivery) and the frames it may take. */
struct Spell {
  bool running = false;
  int64_t frames = 0, budget = 0;
};

}  // namespace

std::vector<FramedFile> Unframe(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string marker = std::string("\n") + kFirstLine;
  std::vector<FramedFile> files;
  size_t at = input.compare(0, 3, kFirstLine) == 0 ? 0 : input.find(marker);
  if (at != std::string::npos && at != 0) ++at;  // past the "\n"
  while (at != std::string::npos) {
    const size_t nameStart = at + 3;
    const size_t nameEnd = input.find('\n', nameStart);
    const std::string name = input.substr(nameStart, nameEnd == std::string::npos ? std::string::npos : nameEnd - nameStart);
    const size_t bytesStart = nameEnd == std::string::npos ? input.size() : nameEnd + 1;
    const size_t next = input.find(marker, nameEnd == std::string::npos ? input.size() : nameEnd);
    const size_t bytesEnd = next == std::string::npos ? input.size() : next;
    const std::string bytes = bytesEnd > bytesStart ? input.substr(bytesStart, bytesEnd - bytesStart) : std::string();
    bool known = false;
    for (FramedFile& file : files) {
      if (file.name != name) continue;
      file.bytes = bytes;
      known = true;
    }
    if (!known) files.push_back({name, bytes});
    at = next == std::string::npos ? std::string::npos : next + 1;
  }
  return files;
}

std::string Frame(const std::vector<FramedFile>& files) {
  std::string input;
  for (const FramedFile& file : files) {
    if (!input.empty()) input += '\n';
    input += kFirstLine + file.name + '\n' + file.bytes;
  }
  return input;
}

void WriteFramedFiles(const std::vector<FramedFile>& files, const std::string& folder, const NamedFile* names,
                      size_t count) {
  const GameWorld& world = GameWorld::Get();
  for (size_t n = 0; n < count; ++n) {
    const FramedFile* given = nullptr;
    for (const FramedFile& file : files) {
      if (file.name == names[n].framed) given = &file;
    }
    const std::string relative = folder + names[n].file;
    if (given != nullptr) {
      world.write(relative, reinterpret_cast<const uint8_t*>(given->bytes.data()), given->bytes.size());
    } else {
      std::error_code error;
      fs::remove(world.full(relative), error);
    }
  }
}

void StartFreshGame() {
  static const bool once = [] {
    if (const char* log = std::getenv("KELVARN_FUZZ_LOG"); log != nullptr && *log == '1') setLogOutput(stderr);
    // The menus' pictures draw nothing and are read from no file.
    SetScreenPictureMaker([](const char*) -> KGraphic* { return new KGraphicNull(); });
    return true;
  }();
  (void)once;
  EndGame();
  GameWorld::Get();
  ChooseQuickBattleMap0();
  SeedGameRandom(1);
  SetGameTickOverride(true, kFirstTick);
  const GameHost& host = GetGameHost();
  for (int option = 0; option < kHostOptionCount; ++option) {
    host.setOption(static_cast<HostOption>(option), kDefaultHostOptions[option]);
  }
  host.setLastActionTick(kFirstTick);
  NewGameSession();
  GameSession& session = *GetGameSession();
  session.ClearRequests();
  // The quick battle menu as the program makes it: its list read from the maps' previews.
  NewQuickBattleMenu();
  GetQuickBattleMenu()->LoadImages();
  // The main menu's way into the quick battle menu or the load screen: map 0 and its players
  // loaded, in the frame that shows the screen.
  session.loadMapAndPlayersRequested = 1;
  session.ProcessRequests();
}

void EndGame() {
  if (GetQuickBattleMenu() != nullptr) DeleteQuickBattleMenu();
  if (GetGameSession() != nullptr) DeleteGameSession();
}

PlayCourse PlayAndCheck(const PlayBounds& bounds, const std::function<void(const PlayCourse&)>& afterFrame) {
  PlayCourse course;
  GameSession& session = *GetGameSession();
  uint32_t tick = kFirstTick;
  Spell order, delivery;
  int64_t falls = 0;
  // The turn in play, the frames it has taken while nothing played out, and those it may take.
  int32_t player = -1, phase = -1, round = -1;
  int64_t idle = 0, budget = 0;
  int64_t applied = -1;
  bool regrant = false;

  for (course.frames = 1; course.frames <= bounds.frames; ++course.frames) {
    tick += kAutoPlayFrameMs;
    SetGameTickOverride(true, tick);
    EndHumanTurnAtOnce();
    session.Update();

    TurnManager* turns = GetTurnManager();
    const MapManager* map = GetMapManager();
    if (turns == nullptr || map == nullptr) broke("frame %d: the game in play has no turns or no map", course.frames);
    if (turns->IsGameOver()) {
      course.over = true;
      break;
    }
    if (!map->IsGameStarted()) {
      // The first frame starts the game (MapManager::Update); a game that does not start is stuck.
      if (course.frames > 1) broke("frame %d: the game has not started", course.frames);
      continue;
    }
    checkHoldsTogether(course.frames);

    const FightManager* fights = GetFightManager();
    const bool busy = FightIsBusy();
    if (busy && !order.running) {
      falls = fights != nullptr ? positive(fights->attackerLosses.remaining) + positive(fights->defenderLosses.remaining) : 0;
      order = {true, 0, orderFrames(falls)};
      ++course.orders;
      const RegionState* source = fights != nullptr ? RegionAt(fights->sourceRegion) : nullptr;
      const RegionState* target = fights != nullptr ? RegionAt(fights->targetRegion) : nullptr;
      if (source != nullptr && target != nullptr && source->owner != target->owner) ++course.fights;
      course.falls += falls;
    }
    if (!busy) order.running = false;
    if (order.running && ++order.frames > order.budget) {
      broke("frame %d: an order from region %d to region %d with %lld fallen units has not ended in %lld frames, its "
            "budget (%d per fall + %d + a move's %d)",
            course.frames, fights ? fights->sourceRegion : -1, fights ? fights->targetRegion : -1,
            static_cast<long long>(falls), static_cast<long long>(order.budget), kFightFramesPerFall,
            kFightFramesExtra, kMoveFrames);
    }

    const bool delivering = EventsDelivering();
    if (delivering && !delivery.running) {
      delivery = {true, 0, kDeliveryFrames};
      ++course.deliveries;
    }
    if (!delivering && delivery.running) {
      delivery.running = false;
      regrant = true;  // what was delivered can be used in the turn that goes on
    }
    if (delivery.running && ++delivery.frames > delivery.budget) {
      broke("frame %d: a delivery to player %d has not ended in %lld frames (kDeliveryFrames)", course.frames,
            turns->currentPlayer, static_cast<long long>(delivery.budget));
    }

    // A reinforcement that starts keeps the turn: whatever it gives (and, in the move phase, the
    // right to act again of every region) is used in the turn that goes on.
    const int64_t appliedNow = reinforcementsApplied();
    if (applied >= 0 && appliedNow > applied) regrant = true;
    applied = appliedNow;

    if (turns->currentPlayer != player || turns->phase != phase || turns->turn != round) {
      if (player != -1) ++course.turnsPassed;
      if (course.turnsPassed >= bounds.turns) break;
      player = turns->currentPlayer;
      phase = turns->phase;
      round = turns->turn;
      const PlayerRecord* record = PlayerAt(player);
      if (record != nullptr && record->playingType != HUMAN) ++course.computerTurns;
      idle = 0;
      budget = turnFrames(*turns);
      regrant = false;
    }
    if (busy || delivering) continue;
    if (regrant) {
      budget += turnFrames(*turns);
      regrant = false;
    }
    if (++idle > budget) {
      broke("frame %d: the %s turn of player %d (round %d) has not passed in %lld frames while nothing played out, "
            "its budget (%lld frames a computer action)",
            course.frames, phaseName(phase), player, round, static_cast<long long>(budget),
            static_cast<long long>(kComputerActionFrames));
    }
    if (afterFrame) afterFrame(course);
  }
  if (course.frames > bounds.frames) course.frames = bounds.frames;
  return course;
}

void TraceCourse(const char* what, const PlayCourse& course) {
  if (!traceOn()) return;
  std::fprintf(stderr,
               "fuzz: %s: %d frames, %d turns passed (%d of computers), %d orders, %d fights, %lld fallen, %d "
               "deliveries%s\n",
               what, course.frames, course.turnsPassed, course.computerTurns, course.orders, course.fights,
               static_cast<long long>(course.falls), course.deliveries, course.over ? ", game over" : "");
}

}  // namespace fuzz
