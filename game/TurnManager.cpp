#include "TurnManager.h"

#include <cstdio>
#include <cstring>

#include "CardManager.h"
#include "FightManager.h"
#include "GameClock.h"
#include "GameFiles.h"
#include "GameHost.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "ItemSlots.h"
#include "KFont.h"
#include "KLog.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "UnitManager.h"

namespace {

TurnManager* turnManager = nullptr;

// While the turn manager exists the rules' messages, current player and phase are its own; the
// links it replaced come back when it goes.
struct RoutedLinks {
  void (*postMessage)(int32_t, int32_t, int32_t) = nullptr;
  int32_t (*currentPlayer)() = nullptr;
  int32_t (*phase)() = nullptr;
} replaced;

void routedPostMessage(int32_t code, int32_t kind, int32_t player) {
  if (turnManager) turnManager->PostMessage(code, kind, player);
}
int32_t routedCurrentPlayer() { return turnManager ? turnManager->currentPlayer : 0; }
int32_t routedPhase() { return turnManager ? turnManager->phase : kPlacementPhase; }

void routeToTurnManager() {
  GameLinks links = GetGameLinks();
  if (links.postMessage != routedPostMessage) {
    replaced = {links.postMessage, links.currentPlayer, links.phase};
  }
  links.postMessage = routedPostMessage;
  links.currentPlayer = routedCurrentPlayer;
  links.phase = routedPhase;
  SetGameLinks(&links);
}

void restoreRoutedLinks() {
  GameLinks links = GetGameLinks();
  if (links.postMessage != routedPostMessage) return;  // the links were installed anew meanwhile
  links.postMessage = replaced.postMessage;
  links.currentPlayer = replaced.currentPlayer;
  links.phase = replaced.phase;
  SetGameLinks(&links);
  replaced = {};
}

/** The regions of the map that the tables hold. */
int regionCount(const MapManager* map) {
  if (map == nullptr) return 0;
  return map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
}

int32_t playerCount() {
  const int32_t n = CurrentPlayerCount();
  return n < kMaxPlayers ? n : kMaxPlayers;
}

/** A region's owner is not a team-mate of `player` (own and unowned regions count). */
bool notTeamMate(int32_t player, int32_t owner) {
  const PlayerManager* players = GetPlayerManager();
  return players == nullptr || !players->AreTeamMates(player, owner);
}

/** The region holds a card whose kind is the bomb. */
bool holdsAtomicCard(const RegionState& region) {
  const CardManager* cards = GetCardManager();
  if (cards == nullptr) return false;
  for (int i = 0; i < kMaxCardsPerRegion && region.cards[i] != -1; ++i) {
    const CardKind* kind = cards->KindOfInstance(region.cards[i]);
    if (kind != nullptr && kind->effect == ATOMIC) return true;
  }
  return false;
}

// A purchase that takes nothing could be repeated for ever: the computer never makes one.
bool chosenUnitIsFree(const UnitManager& units) {
  const int count = units.typeCount < kMaxUnitTypes ? units.typeCount : kMaxUnitTypes;
  const int entry = HighlightedEntry(units.shop, count);
  if (entry < 0) return false;
  const int32_t type = units.shop[entry].type;
  if (type < 0 || type >= count) return false;
  const UnitType& t = units.types[type];
  return t.costs[0] <= 0 && t.costs[1] <= 0 && t.costs[2] <= 0 && t.recruitsCost <= 0;
}

bool chosenCardIsFree(const CardManager& cards, int32_t player) {
  const int count = cards.kindCount < kMaxCardKinds ? cards.kindCount : kMaxCardKinds;
  const int entry = HighlightedEntry(cards.shop, count);
  if (entry < 0) return false;
  const int32_t kind = cards.shop[entry].type;
  for (int i = 0; i < 3; ++i) {
    if (cards.Price(player, kind, i) > 0) return false;
  }
  return true;
}

/** The lines of a victory event reached: a human's second line, or a computer's two. */
struct VictoryEnd {
  int32_t condition;
  const char* winnerLine;
  const char* loserLines[2];  // null: an empty line (the message table has no texts for it)
};
const VictoryEnd kVictoryEnds[] = {
    {kConquerRegionVictory, "CONQUEST_VICTORY", {nullptr, nullptr}},
    {kTurnVictory, "TURN_ECLAPSED_VICTORY", {"OPP_TURN_ECLAPSED_0", "OPP_TURN_ECLAPSED_1"}},
};

const char* textOrEmpty(const char* key) { return key != nullptr ? MessageText(key) : ""; }

/** The first entry of a waiting list becomes its chosen one: `choose` (id, first) on each entry. */
template <typename Choose>
void chooseFirst(const int32_t* list, int32_t capacity, Choose choose) {
  for (int i = 0; i < kWaitingCapacity && list[i] != -1; ++i) {
    if (list[i] >= 0 && list[i] < capacity) choose(list[i], i == 0);
  }
}

/** Each turn, and each computer action, goes on from the map's active region. */
void pickActiveRegion() {
  if (MapManager* map = GetMapManager()) map->PickActiveRegion();
}

}  // namespace

bool RegionCanSpareUnit(const RegionState& region) {
  // Only the units of live stacks count, whatever a loaded list names: a region whose list names
  // killed or unused slots has nothing to send, and no turn waits on it.
  const UnitManager* units = GetUnitManager();
  return units != nullptr && units->LiveUnits(region.units, kMaxStacksPerRegion, 2) >= 2;
}

TurnManager* GetTurnManager() { return turnManager; }

TurnManager* NewTurnManager() {
  delete turnManager;
  turnManager = new TurnManager();
  routeToTurnManager();
  return turnManager;
}

void DeleteTurnManager() {
  restoreRoutedLinks();
  delete turnManager;
  turnManager = nullptr;
}

TurnManager::TurnManager() : endTextColour(0.83984375f, 0.640625f, 0.1484375f) {}

TurnManager::~TurnManager() = default;

bool TurnManager::Init() {
  endTextColour = Vec3(0.83984375f, 0.640625f, 0.1484375f);
  messageShown = 0;
  for (char* line : messageLines) line[0] = '\0';
  for (char* line : endLines) line[0] = '\0';
  gameOver = 0;
  currentPlayer = 0;
  computerStep = -1;
  computerTimer = 0.0f;
  newestRefusalShown = newestInfoShown = 0;
  turn = 0;
  phase = kPlacementPhase;
  turnTimeAddedTo_ = -1;
  return true;
}

bool TurnManager::Release() {
  infoMessages.Clear();
  refusalMessages.Clear();
  return true;
}

bool TurnManager::isComputer(int32_t player) const {
  const PlayerRecord* record = PlayerAt(player);
  return record != nullptr && record->playingType != HUMAN;
}

void TurnManager::StartComputerPacing() {
  computerStep = 1;
  computerTimer = 0.0f;
}

void TurnManager::AddTurnTime() {
  PlayerRecord* record = PlayerAt(currentPlayer);
  if (record == nullptr) return;
  const int32_t now = TickReading();
  int64_t from = GetTurnLinks().turnClockStart(currentPlayer);
  // A turn kept for a reinforcement goes on with its clock: what was added when it was kept is
  // not added again when the turn ends.
  if (turnTimeAddedTo_ >= 0 && turnTimeAddedTo_ > from) from = turnTimeAddedTo_;
  const int64_t played = static_cast<int64_t>(now) - from;
  if (played > 0) record->playingTime = SaturatedAdd(record->playingTime, played);
  turnTimeAddedTo_ = now;
}

// --- The course of the game ------------------------------------------------------------------

void TurnManager::endOneTurnCards(int32_t player) {
  MapManager* map = GetMapManager();
  CardManager* cards = GetCardManager();
  if (map == nullptr || cards == nullptr) return;
  for (int k = 0; k < regionCount(map); ++k) {
    RegionState& region = map->regions[k];
    if (region.owner != player) continue;
    int i = 0;
    while (i < kMaxCardsPerRegion && region.cards[i] != -1) {
      const int32_t id = region.cards[i];
      const CardKind* kind = cards->KindOfInstance(id);
      if (kind != nullptr && kind->kind == kOneTurnCard) {
        cards->instances[id].used = 1;
        RemoveFromList(region.cards, kMaxCardsPerRegion, i);  // the next card moves into place i
      } else {
        ++i;
      }
    }
  }
}

bool TurnManager::NextPlayer() {
  const TurnLinks& links = GetTurnLinks();
  // A reinforcement of the current player starts: it is delivered before the turn passes.
  if (links.applyReinforcements()) return true;
  const int32_t n = playerCount();
  if (currentPlayer < 0 || currentPlayer >= n) return true;
  currentPlayer = (currentPlayer + 1) % n;

  MapManager* map = GetMapManager();
  const int regions = regionCount(map);
  if (currentPlayer == 0) {
    phase = phase == kPlacementPhase ? kMovePhase : kPlacementPhase;
    if (phase == kPlacementPhase) {
      if (PlayerManager* players = GetPlayerManager()) players->ApplyIncome();
      links.setSidePanelMode(kWarehousePanel);
      turn = SaturatedAdd(turn, 1);
    } else {
      links.setSidePanelMode(kRegionViewPanel);
    }
    for (int k = 0; k < regions; ++k) map->regions[k].mayAct = 1;
  }
  if (phase == kMovePhase) {
    for (int k = 0; k < regions; ++k) {
      if (map->regions[k].owner == currentPlayer) map->regions[k].moveMode = MoveMode::Normal;
    }
  }
  if (phase == kPlacementPhase) endOneTurnCards(currentPlayer);
  if (isComputer(currentPlayer)) StartComputerPacing();

  // Every clock restarts at every change of turn.
  const int32_t now = TickReading();
  for (int32_t p = 0; p < n; ++p) links.setTurnClockStart(p, now);
  turnTimeAddedTo_ = -1;
  links.clearOrder();
  pickActiveRegion();
  return true;
}

void TurnManager::EndTurn() {
  const int32_t player = currentPlayer, before = phase;
  AddTurnTime();
  NextPlayer();
  if (currentPlayer != player || phase != before) {
    logMessage("Turns: player %d's turn (round %d, %s phase) after player %d's", currentPlayer, turn,
               phase == kPlacementPhase ? "placement" : "move", player);
  }
}

bool TurnManager::Update() {
  if (!HasSomethingToDo() && !GetTurnLinks().delivering()) {
    EndTurn();
  }
  ApplyEndOfGameRules();
  return true;
}

bool TurnManager::HasSomethingToDo() {
  const TurnLinks& links = GetTurnLinks();
  links.updateEvents();
  const MapManager* map = GetMapManager();
  const int regions = regionCount(map);
  const int32_t c = currentPlayer;

  bool anyOwner = false, ownsRegion = false;
  for (int k = 0; k < regions; ++k) {
    anyOwner = anyOwner || map->regions[k].owner >= 0;
    ownsRegion = ownsRegion || map->regions[k].owner == c;
  }
  if (!anyOwner) return true;

  if (phase == kPlacementPhase) {
    if (!ownsRegion) return false;
    // A computer player whose actions found nothing to do is done, whatever it still holds (a
    // waiting unit no region can take, a free purchase it does not make).
    if (isComputer(c) && computerStep == -1) return false;
    bool units = false, cards = false;
    if (const UnitManager* um = GetUnitManager(); um != nullptr && c >= 0 && c < kMaxPlayers) {
      units = ListLength(um->pendingUnits[c], kWaitingCapacity) > 0;
      for (int t = 0; !units && t < um->typeCount && t < kMaxUnitTypes; ++t) units = um->IsAffordable(c, t);
    }
    if (const CardManager* cm = GetCardManager(); cm != nullptr && c >= 0 && c < kMaxPlayers) {
      cards = ListLength(cm->warehouses[c], kWaitingCapacity) > 0;
      for (int k = 0; !cards && k < cm->kindCount && k < kMaxCardKinds; ++k) cards = cm->IsAffordable(c, k);
    }
    return units || cards;
  }

  if (phase == kMovePhase) {
    int count = 0;
    bool found = false, anySpare = false, atomicUsable = false, atomicHeld = false;
    for (int k = 0; k < regions; ++k) {
      const RegionState& region = map->regions[k];
      if (region.owner != c) continue;
      const bool spare = RegionCanSpareUnit(region);
      anySpare = anySpare || spare;
      if (holdsAtomicCard(region)) {
        atomicHeld = true;
        atomicUsable = atomicUsable || spare;
      }
      if (!region.mayAct || !spare) continue;
      ++count;
      for (const int32_t nb : region.neighbours) {
        // A connection to a region the map does not have leads nowhere.
        if (nb >= 0 && nb < regions && notTeamMate(c, map->regions[nb].owner)) found = true;
      }
    }
    if (found) return true;
    const bool human = IsHumanPlayer(c);
    if (human) {
      if (atomicUsable) return true;  // the bomb can still be fired
      if (atomicHeld) links.showFightBox("NOT_ENOUGH_UNITS");
    }
    if (count == 0) {
      PlayRuleSound(false);
      const bool boxOn = GetGameHost().option(HostOption::MsgboxEnoughUnit) != 0;
      if (human && !anySpare && boxOn) links.showFightBox("BUY_CARDS_OR_UNITS");
    }
    return false;
  }
  return true;
}

// --- The computer player's pace --------------------------------------------------------------

bool TurnManager::placementStep() {
  const TurnLinks& links = GetTurnLinks();
  const int32_t c = currentPlayer;
  const bool player = c >= 0 && c < kMaxPlayers;
  auto done = [&](int32_t tab) {
    links.setSidePanelMode(kWarehousePanel);
    links.setWarehouseTab(tab);
    PlayRuleSound(true);
    return true;
  };
  if (UnitManager* units = GetUnitManager()) {
    units->ChooseForComputer();
    if (!chosenUnitIsFree(*units) && units->BuyUnit()) return done(kUnitsTab);
    if (player && ListLength(units->pendingUnits[c], kWaitingCapacity) > 0) {
      chooseFirst(units->pendingUnits[c], kMaxUnitStacks, [&](int32_t id, bool first) {
        units->stacks[id].movable = first ? units->stacks[id].amount : 0;
      });
      const bool placed = units->PlacePendingUnit();
      pickActiveRegion();
      if (placed) return done(kUnitsTab);
    }
  }
  if (CardManager* cards = GetCardManager()) {
    cards->ChooseForComputer();
    if (!chosenCardIsFree(*cards, c) && cards->BuyCard()) return done(kCardsTab);
    if (player && ListLength(cards->warehouses[c], kWaitingCapacity) > 0) {
      chooseFirst(cards->warehouses[c], kMaxCardInstances, [&](int32_t id, bool first) {
        cards->instances[id].selected = first ? cards->instances[id].amount : 0;
      });
      const bool placed = cards->PlaceCardOnRegion();
      pickActiveRegion();
      if (placed) return done(kCardsTab);
    }
  }
  return false;
}

void TurnManager::ComputerStep() {
  const TurnLinks& links = GetTurnLinks();
  if (links.delivering() || links.fightBusy() || computerStep == -1) return;
  if (static_cast<float>(computerStep) <= computerTimer && isComputer(currentPlayer)) {
    if (phase == kPlacementPhase) {
      const bool acted = placementStep();
      StartComputerPacing();
      logMessage("Turns: computer player %d %s", currentPlayer, acted ? "places or buys" : "has nothing to place");
      if (!acted) {
        PlayRuleSound(false);
        computerStep = -1;  // nothing more until its next turn; Update passes this one
      }
    } else if (phase == kMovePhase) {
      const bool attacked = links.chooseAttack();
      if (!attacked) pickActiveRegion();
      StartComputerPacing();
      logMessage("Turns: computer player %d %s", currentPlayer, attacked ? "attacks" : "takes another region");
    }
  }
  // Single precision on purpose: ten additions of 0.1 from 0 give 1.0000001, one action every
  // ten frames.
  computerTimer += 0.1f;
}

// --- The end of the game ---------------------------------------------------------------------

void TurnManager::setEndLines(const char* first, const char* second, const char* third) {
  const bool ending = gameOver == 0;
  gameOver = 1;
  const char* lines[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    if (lines[i] != nullptr) CopyText(endLines[i], lines[i]);  // null: the line keeps what it held
  }
  if (ending) logMessage("Turns: the game is over: \"%s\" \"%s\"", endLines[0], endLines[1]);
}

void TurnManager::ApplyEndOfGameRules() {
  const TurnLinks& links = GetTurnLinks();
  const MapManager* map = GetMapManager();
  const PlayerManager* players = GetPlayerManager();
  const int regions = regionCount(map);
  const int32_t n = playerCount();
  const bool menuOpen = links.menuOpen();

  // No region that has an owner belongs to a human player.
  bool humanHolds = false;
  for (int k = 0; k < regions; ++k) humanHolds = humanHolds || IsHumanPlayer(map->regions[k].owner);
  if (!humanHolds) setEndLines(MessageText("LOSER"), MessageText("TOTAL_AHN_0"), MessageText("TOTAL_AHN_1"));

  // One player owns every region.
  for (int32_t p = 0; regions > 0 && !menuOpen && p < n; ++p) {
    bool all = true;
    for (int k = 0; k < regions && all; ++k) all = map->regions[k].owner == p;
    if (!all) continue;
    if (IsHumanPlayer(p)) setEndLines(MessageText("WINNER"), MessageText("GLOBAL_VICTORY"), nullptr);
    else setEndLines(MessageText("LOSER"), MessageText("OPP_GLOBAL_0"), MessageText("OPP_GLOBAL_1"));
  }

  // A victory event reached.
  for (int32_t p = 0; p < n; ++p) {
    const int32_t events = links.eventCount(p);
    for (int32_t i = 0; i < events; ++i) {
      int32_t condition = -1, state = -1;
      if (!links.eventAt(p, i, &condition, &state) || state != kEventReached) continue;
      for (const VictoryEnd& end : kVictoryEnds) {
        if (condition != end.condition) continue;
        if (IsHumanPlayer(p)) setEndLines(MessageText("WINNER"), MessageText(end.winnerLine), nullptr);
        else setEndLines(MessageText("LOSER"), textOrEmpty(end.loserLines[0]), textOrEmpty(end.loserLines[1]));
      }
    }
  }

  // With team play, every region belongs to players of one team. A region without a player
  // counts as a team of its own, so it keeps the war going.
  if (regions > 0 && !menuOpen && GetGameHost().option(HostOption::TeamsOn) && players != nullptr) {
    int32_t listed[kMaxRegions];
    int listedCount = 0, teams = 0;
    for (int k = 0; k < regions; ++k) {
      const PlayerRecord* owner = PlayerAt(map->regions[k].owner);
      const int32_t team = owner != nullptr ? owner->team : -1;
      if (team == -1) {
        ++teams;
        continue;
      }
      bool seen = false;
      for (int i = 0; i < listedCount && !seen; ++i) seen = listed[i] == team;
      if (!seen) {
        listed[listedCount++] = team;
        ++teams;
      }
    }
    if (teams <= 1) {
      const PlayerRecord* firstOwner = PlayerAt(map->regions[0].owner);
      const int32_t firstTeam = firstOwner != nullptr ? firstOwner->team : -1;
      setEndLines(MessageText("TEAM_LOSE_0"), MessageText("TEAM_LOSE_1"), nullptr);
      for (int32_t p = 0; firstTeam != -1 && p < n; ++p) {
        if (IsHumanPlayer(p) && players->players[p].team == firstTeam) {
          setEndLines(MessageText("TEAM_WIN_0"), MessageText("TEAM_WIN_1"), nullptr);
        }
      }
    }
  }
}

int TurnManager::ShownEndLines() const { return std::strcmp(endLines[0], MessageText("LOSER")) == 0 ? 3 : 2; }

void TurnManager::PressEndOfGameOk() {
  gameOver = 0;
  const bool campaign = CampaignMap != -1;
  GetGameHost().leaveGame(campaign);
  if (GameSession* session = GetGameSession()) {
    if (campaign) session->loadMapAndPlayersRequested = 1;
    else session->unloadMapAndPlayersRequested = 1;
    session->unloadGameDataRequested = 1;
  }
  if (campaign) CampaignMap = -1;
  PlayRuleSound(true);
}

bool TurnManager::Draw() {
  DrawEndOfGameWindow();
  DrawMessageWindow();
  return true;
}

namespace {
// One window in the common box layout; true when a new left press landed on its OK.
bool drawWindow(const char* const* lines, int count, const Vec3& colour, bool skipEmpty) {
  const BoxLayout l = GameBoxLayout();
  DrawBoxPicture(l, 1.0f);
  if (KFont* font = GetMapLinks().font()) font->setColor(colour.x, colour.y, colour.z, 1.0f);
  for (int i = 0; i < count; ++i) {
    if (!skipEmpty || lines[i][0] != '\0') DrawBoxLine(l, i, lines[i]);
  }
  DrawBoxOk(l);
  // The press is not latched here: leaving the game latches it, the message window leaves it be.
  return MouseOnBoxOk(l) && GetGameHost().newLeftPress();
}
}  // namespace

bool TurnManager::DrawEndOfGameWindow() {
  if (!gameOver) return true;
  const char* lines[3] = {endLines[0], endLines[1], endLines[2]};
  if (drawWindow(lines, ShownEndLines(), endTextColour, false)) PressEndOfGameOk();
  return true;
}

bool TurnManager::DrawMessageWindow() {
  if (!messageShown) return true;
  const char* lines[3] = {messageLines[0], messageLines[1], messageLines[2]};
  if (drawWindow(lines, 3, Vec3(1.0f, 0.0f, 0.0f), true)) PressMessageOk();
  return true;
}

void CopyBoxTexts(const char* key, char (&lines)[3][256]) {
  for (int i = 0; i < 3; ++i) {
    char name[128];
    std::snprintf(name, sizeof name, "%s_%d", key, i);
    CopyText(lines[i], MessageText(name));
  }
}

void TurnManager::OpenMessageWindow(const char* key) {
  CopyBoxTexts(key, messageLines);
  messageShown = 1;
}

// --- Messages --------------------------------------------------------------------------------

void TurnManager::PostMessage(int32_t code, int32_t kind, int32_t player) {
  const GameMessage message(code, kind, player);
  if (kind == kInfoMessage) {
    newestRefusalShown = 0;
    newestInfoShown = 1;
    infoMessages.Push(message);
  } else if (kind == kRefusalMessage) {
    newestRefusalShown = 1;
    newestInfoShown = 0;
    refusalMessages.Push(message);
  }
}

// --- current_turn.txt ------------------------------------------------------------------------

bool TurnManager::SaveTurn() {
  SaveFileWriter out("current_turn.txt");
  if (!out.isOpen()) return false;
  out.line("TurnPlayer:%d", currentPlayer);
  out.line("CurrentTurn:%d", turn);
  out.line("Time:%d", TickSince(static_cast<uint32_t>(TickReading()), GetGameHost().lastActionTick()));
  out.line("---");
  return out.finish();
}

bool TurnManager::LoadTurn() {
  // The file holds no phase: a loaded game goes on in the placement phase.
  return ReadSaveFile(
      turnReader, "current_turn.txt", [this](const char* line) { ParseTurnLine(line); },
      [this] {
        phase = kPlacementPhase;
        turnTimeAddedTo_ = -1;
      });
}

void TurnManager::ParseTurnLine(const char* line) {
  const char* value = nullptr;
  if ((value = AfterKey(line, "TurnPlayer:"))) {
    const int32_t player = ParseDecimal(value);
    if (player < 0 || player >= playerCount()) {
      logMessage("Turns: the saved current player %d is not one of the %d players, kept %d FAILED", player,
                 playerCount(), currentPlayer);
      return;
    }
    currentPlayer = player;
  } else if ((value = AfterKey(line, "CurrentTurn:"))) {
    const int32_t round = ParseDecimal(value);
    if (round < 0) {
      logMessage("Turns: the saved round %d is negative, kept %d FAILED", round, turn);
      return;
    }
    turn = Bounded(round, 0, kMaxRound, "saved round");
  } else if ((value = AfterKey(line, "Time:"))) {
    const uint32_t now = static_cast<uint32_t>(TickReading());
    GetGameHost().setLastActionTick(now - static_cast<uint32_t>(ParseDecimal(value)));
  }
}

TurnManager* ExchangeTurnManager(TurnManager* manager) {
  TurnManager* previous = turnManager;
  turnManager = manager;
  return previous;
}
