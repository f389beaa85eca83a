/*
 * Keeps the player records, the colour table and the team names, and fills them from a map, from
 * save files and from the regions' production. Init sets defaults, lays the map's playerinfo.txt
 * over them and then settles what that text left open; LoadPlayers and LoadColors can later
 * overwrite parts of the result. The parsers take one line at a time and keep their place in
 * members such as parsedPlayer and nextTeamName, so the order of lines matters. Incomes are worked
 * out anew from the map before ApplyIncome adds them to the stocks. The functions at the end reach
 * the current manager through one pointer, which may be null.
 */
#include "PlayerManager.h"

#include <cmath>
#include <cstring>
#include <string>

#include "CardManager.h"
#include "GameFiles.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "KLog.h"
#include "MapDrawing.h"
#include "TextFields.h"

namespace {

// Null until a manager is created or exchanged in, which is why the lookups at the end test it
// first.
PlayerManager* playerManager = nullptr;

const char* const kDefaultTeamNames[2] = {"Team 1", "Team 2"};

// Colours of the table entries that a map's playerinfo.txt leaves out, as the bytes of colors.txt.
const int kDefaultColors[kMaxPlayers][3] = {
    {47, 93, 168}, {181, 40, 46}, {51, 140, 64}, {217, 178, 38}, {128, 64, 153}, {230, 128, 38},
};

// The index is not checked, so callers must stay within 0..kMaxPlayers-1. Entry 0, {47, 93, 168},
// becomes about (0.184, 0.365, 0.659).
Vec3 defaultColor(int index) {
  return Vec3(static_cast<float>(kDefaultColors[index][0] / 255.0), static_cast<float>(kDefaultColors[index][1] / 255.0),
              static_cast<float>(kDefaultColors[index][2] / 255.0));
}

// A character that is no digit gives -1, because 0 is a valid digit value.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour item: exactly six hexadecimal digits, two each for red, green and blue.
bool parseHexColor(const std::string& item, Vec3* out) {
  // The length is tested first because the loop reads characters 0 to 5. "2F5DA8" gives 47, 93,
  // 168, while "#2F5DA8" has seven characters and is refused.
  if (item.size() != 6) return false;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hexDigit(item[2 * i]), low = hexDigit(item[2 * i + 1]);
    // Leaving before anything is written to out means that a bad item keeps the colour already in
    // the table.
    if (high < 0 || low < 0) return false;
    values[i] = high * 16 + low;
  }
  *out = Vec3(static_cast<float>(values[0] / 255.0), static_cast<float>(values[1] / 255.0),
              static_cast<float>(values[2] / 255.0));
  return true;
}

int colorByte(float fraction) {
  const long value = std::lround(static_cast<double>(fraction) * 255.0);
  return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

}  // namespace

// The icons lie below one another in a single column, so only y depends on the number: icon 2
// spans 2 to 3 times kArmyIconSize. The number is not checked against the picture's height.
void ArmyIconSource(int32_t icon, float* x1, float* y1, float* x2, float* y2) {
  const float top = static_cast<float>(kArmyIconSize) * static_cast<float>(icon);
  *x1 = 0.0f;
  *y1 = top;
  *x2 = static_cast<float>(kArmyIconSize);
  *y2 = top + static_cast<float>(kArmyIconSize);
}

// --- Lifecycle -------------------------------------------------------------------------------

PlayerManager::PlayerManager() {
  for (int p = 0; p < kMaxPlayers; ++p) {
    // resetRecord carries the picture pointers over, so the record needs its initial values before
    // that call.
    players[p] = PlayerRecord{};
    resetRecord(p);
    PlayerColorTable[p] = defaultColor(p);
    teamNames[p][0] = '\0';
    SavedPlayerNames[p][0] = '\0';
  }
}

PlayerManager::~PlayerManager() { releasePictures(); }

// Puts a record back to its start values while keeping its two pictures, so a reset cannot lose
// the last pointer to one of them. The playing type becomes "unset" rather than a real type so
// that Init can tell which players playerinfo.txt said nothing about.
void PlayerManager::resetRecord(int32_t index) {
  PlayerRecord& record = players[index];
  KGraphic* shield = record.shieldPicture;
  KGraphic* army = record.armyPicture;
  record = PlayerRecord{};
  record.shieldPicture = shield;  // the pictures are given back by releasePictures only
  record.armyPicture = army;
  record.color = index;
  record.team = -1;
  record.playingType = kPlayingTypeUnset;
  record.tintArmy = 1;  // the map's own army picture takes the player's colour
}

// Several records may point to the shared army picture, so the loop deletes only pictures that
// belong to one record, and the shared one goes once at the end. The army pointers are cleared
// because they would otherwise still point to it.
void PlayerManager::releasePictures() {
  for (PlayerRecord& record : players) {
    DeletePicture(record.shieldPicture);
    if (record.armyPicture != sharedArmyPicture) DeletePicture(record.armyPicture);
    record.armyPicture = nullptr;
  }
  DeletePicture(sharedArmyPicture);
}

bool PlayerManager::Release() {
  releasePictures();
  return true;
}

bool PlayerManager::Reset() {
  Release();
  return Init();
}

// The order matters: old pictures go first because resetRecord keeps their pointers, the shared
// picture is loaded before the records take it, and all defaults stand before the text is read
// over them.
bool PlayerManager::Init() {
  releasePictures();  // also when Init runs twice without a release
  sharedArmyPicture = withPictures_ ? LoadPicture(GameFilePath(MapDataPath("army.png").c_str())) : nullptr;
  for (int p = 0; p < kMaxPlayers; ++p) {
    resetRecord(p);
    players[p].armyPicture = sharedArmyPicture;
    players[p].shieldPicture = nullptr;
    PlayerColorTable[p] = defaultColor(p);
    teamNames[p][0] = '\0';
    SavedPlayerNames[p][0] = '\0';
  }
  teamCount = 0;
  nextTeamName = 0;
  nextTeamNumber = 0;
  CopyText(teamNames[0], kDefaultTeamNames[0]);
  CopyText(teamNames[1], kDefaultTeamNames[1]);
  parsedPlayer = -1;

  playerCount = 0;  // the lists of playerinfo.txt are read only after its "NBPLAYERS:"
  ReadPlayerInfo();
  // The parser raises a given count to at least 1, so a value below 1 here means that no
  // "NBPLAYERS:" line was read. Init carries on with one player and still returns true.
  if (playerCount < 1) {
    logMessage("Players: the map gives no player count, one player assumed FAILED");
    playerCount = 1;
  }

  // This copy keeps the names the map gave. LoadPlayers changes only the names in the records.
  for (int p = 0; p < playerCount; ++p) CopyText(SavedPlayerNames[p], players[p].name);
  for (int p = 0; p < playerCount; ++p) players[p].color = p;
  for (PlayerRecord& record : players) {
    for (int32_t& stock : record.resources) stock = 0;
    record.recruits = 0;
    record.playingTime = 0;
    record.Kills = 0;
    record.Losts = 0;
  }
  // This runs over the whole table, not just the counted players, so that no record stays unset,
  // even if a save later brings in more players. If the text made only player 1 HUMAN, player 0
  // becomes HUMAN as well and the rest COMPUTER.
  for (int p = 0; p < kMaxPlayers; ++p) {
    if (players[p].playingType == kPlayingTypeUnset) players[p].playingType = p == 0 ? HUMAN : COMPUTER;
  }
  return true;
}

// The flag must stay off during the whole of Init, since loadMapPicture also looks at it while the
// text is parsed. Picture names are still checked in such a run.
bool PlayerManager::InitWithoutPictures() {
  withPictures_ = false;
  const bool done = Init();
  withPictures_ = true;
  return done;
}

// --- Teams and colours -----------------------------------------------------------------------

bool PlayerManager::AreTeamMates(int32_t a, int32_t b) const {
  if (!GetGameHost().option(HostOption::TeamsOn)) return false;
  if (a == b || a < 0 || b < 0 || a >= kMaxPlayers || b >= kMaxPlayers) return false;
  return players[a].team != -1 && players[a].team == players[b].team;
}

// The colour is found in two steps, from the player to his colour index and from there to the
// table, so player 2 with index 0 is drawn in entry 0. Grey is the answer when either step has no
// valid entry.
Vec3 PlayerManager::ColorOf(int32_t player) const {
  if (!IsPlayer(player)) return Vec3(0.5f, 0.5f, 0.5f);
  const int32_t index = players[player].color;
  if (index < 0 || index >= kMaxPlayers) return Vec3(0.5f, 0.5f, 0.5f);
  return PlayerColorTable[index];
}

// --- Incomes ---------------------------------------------------------------------------------

bool PlayerManager::ComputeIncome() {
  // Every record starts from 0, so that a region of a player beyond the count adds to no stale sum.
  for (PlayerRecord& record : players) {
    for (int32_t& income : record.incomes) income = 0;
    record.recruitsIncome = 0;
  }
  const MapManager* map = GetMapManager();
  // Without a map the incomes stay at the zeros just set, and the call still counts as done.
  if (map == nullptr) return true;
  const CardManager* cards = GetCardManager();
  for (int k = 0; k < map->RegionCount() && k < kMaxRegions; ++k) {
    const RegionState& region = map->regions[k];
    // The bound is the size of the table, not the player count, because it protects the index into
    // players; a region without an owner is passed over.
    if (region.owner < 0 || region.owner >= kMaxPlayers) continue;
    PlayerRecord& owner = players[region.owner];
    const RegionResources& made = map->regionInfos[k].resources;
    owner.incomes[0] = SaturatedAdd(owner.incomes[0], made.GetScaledResource0());
    owner.incomes[1] = SaturatedAdd(owner.incomes[1], made.GetScaledResource1());
    owner.incomes[2] = SaturatedAdd(owner.incomes[2], made.GetScaledResource2());
    owner.recruitsIncome = SaturatedAdd(owner.recruitsIncome, made.GetScaledRecruits());
    // Without a card manager the regions' own production still counts; only the card bonuses are
    // left out.
    if (cards == nullptr) continue;
    // The first -1 ends a region's card list, so {4, -1, 7} counts card 4 only.
    for (int i = 0; i < kMaxCardsPerRegion && region.cards[i] != -1; ++i) {
      const CardKind* kind = cards->KindOfInstance(region.cards[i]);
      if (kind == nullptr) continue;
      // The subtraction turns the effect into a resource number and relies on the three mine
      // effects having consecutive values.
      const int resource = kind->effect - SAWMILL;
      if (resource < 0 || resource > 2) continue;  // SAWMILL, IRON_MINE, GOLD_MINE give resources 0, 1, 2
      // One factor is widened before multiplying, as a product such as 50,000 x 50,000 =
      // 2,500,000,000 does not fit in 32 signed bits.
      const int64_t bonus = static_cast<int64_t>(kind->increase) * cards->instances[region.cards[i]].amount;
      owner.incomes[resource] = SaturatedAdd(owner.incomes[resource], bonus);
    }
  }
  return true;
}

// Incomes are worked out first, so the payment follows the present owners and cards. Each call
// pays again: a stock of 100 with an income of 25 becomes 125, then 150. Only counted players are
// paid, although ComputeIncome fills all records.
bool PlayerManager::ApplyIncome() {
  ComputeIncome();
  for (int p = 0; p < playerCount && p < kMaxPlayers; ++p) {
    PlayerRecord& record = players[p];
    for (int i = 0; i < 3; ++i) record.resources[i] = SaturatedAdd(record.resources[i], record.incomes[i]);
    record.recruits = SaturatedAdd(record.recruits, record.recruitsIncome);
  }
  return true;
}

// The incomes are brought up to date but not paid out, so afterwards a counted player has empty
// stocks and a current income.
bool PlayerManager::ResetStocks() {
  ComputeIncome();
  for (int p = 0; p < playerCount && p < kMaxPlayers; ++p) {
    for (int32_t& stock : players[p].resources) stock = 0;
    players[p].recruits = 0;
  }
  return true;
}

// --- playerinfo.txt --------------------------------------------------------------------------

bool PlayerManager::ReadPlayerInfo() {
  return ReadMapDataFile(playersReader, "playerinfo.txt", [this](const char* line) { ParsePlayerInfoLine(line); });
}

// The name is checked before the picture switch, so a refused name is logged even in a run without
// pictures. Null means either refused or not wanted, and callers that must keep their old picture
// test the name themselves first.
KGraphic* PlayerManager::loadMapPicture(const char* item) {
  if (!IsPictureNameInside(item)) {
    logMessage("Players: the picture \"%.200s\" lies outside the map folder, refused FAILED", item);
    return nullptr;
  }
  if (!withPictures_) return nullptr;
  return LoadPicture(GameFilePath(MapDataPath(item).c_str()));
}

// Handles one line of playerinfo.txt; the first key that matches decides, and a line with no known
// key changes nothing. The list lines fill players by position, so item 0 belongs to player 0.
void PlayerManager::ParsePlayerInfoLine(const char* line) {
  const std::string upper = UpperCased(line);
  // Keys are matched in any case; the value is taken from the line as written.
  auto value = [&](const char* key) -> const char* {
    // The key's length is applied to the original line, which relies on the key standing at its
    // start and on upper-casing keeping the length. "NbPlayers:4" matches "NBPLAYERS:", and
    // skipping 10 characters leaves "4".
    return AfterKey(upper.c_str(), key) ? line + std::strlen(key) : nullptr;
  };
  const char* v = nullptr;
  // The lists below stop at this number, so with a count of 4 the fifth item of a list is ignored,
  // and a list ahead of the count line has no effect.
  const int count = playerCount < kMaxPlayers ? playerCount : kMaxPlayers;

  // Both counters restart here, so the names and member lists after this line are numbered from
  // team 0 again.
  if ((v = value("NBTEAMS:"))) {
    teamCount = ParseDecimal(v);
    nextTeamName = 0;
    nextTeamNumber = 0;
  } else if ((v = value("USETEAMS:"))) {
    GetGameHost().setOption(HostOption::TeamsOn, ParseTruth(v) ? 1 : 0);
  } else if ((v = value("TEAMNAME:"))) {
    if (nextTeamName >= 0 && nextTeamName < kMaxPlayers) {
      CopyText(teamNames[nextTeamName], v);
    } else {
      logMessage("Players: more than %d team names, \"%.100s\" skipped FAILED", kMaxPlayers, v);
    }
    // The counter also moves on for a skipped name. Names and member lists are counted apart, so
    // the third "TEAMNAME:" and the third "TEAMCONTENT:" both concern team 2, however the lines
    // are mixed.
    ++nextTeamName;
  } else if ((v = value("TEAMCONTENT:"))) {
    if (nextTeamNumber >= kMaxPlayers) {
      logMessage("Players: more than %d teams, team %d skipped FAILED", kMaxPlayers, nextTeamNumber);
    } else {
      const std::vector<int32_t> members = ListNumbers(v, true);
      for (size_t i = 0; i < members.size() && static_cast<int>(i) < count; ++i) {
        // Numbers outside the player count are dropped without a log line. A player listed in two
        // teams ends up in the later one.
        if (members[i] >= 0 && members[i] < count) players[members[i]].team = nextTeamNumber;
      }
    }
    ++nextTeamNumber;
  } else if ((v = value("NBPLAYERS:"))) {
    const int32_t n = ParseDecimal(v);
    playerCount = n < 1 ? 1 : n > kMaxPlayers ? kMaxPlayers : n;
    if (playerCount != n) logMessage("Players: player count %d outside 1..%d, %d taken FAILED", n, kMaxPlayers, playerCount);
  } else if ((v = value("PLAYERSNAMES:"))) {
    const std::vector<std::string> items = ListItems(v);
    for (int j = 0; j < count && j < static_cast<int>(items.size()); ++j) CopyText(players[j].name, items[j].c_str());
  } else if ((v = value("PLAYERSCOLORS:"))) {
    const std::vector<std::string> items = ListItems(v);
    for (int j = 0; j < count && j < static_cast<int>(items.size()); ++j) {
      // A bad item costs only its own player the colour; the following items keep their positions.
      if (!parseHexColor(items[j], &PlayerColorTable[j])) {
        logMessage("Players: colour \"%.40s\" of player %d is not six hexadecimal digits, skipped FAILED", items[j].c_str(), j);
      }
    }
  } else if ((v = value("PLAYERSTYPES:"))) {
    const std::vector<std::string> items = ListItems(v);
    for (int j = 0; j < count && j < static_cast<int>(items.size()); ++j) {
      const std::string type = UpperCased(items[j].c_str());
      if (type == "COMPUTER") {
        players[j].playingType = COMPUTER;
      } else if (type == "HUMAN") {
        players[j].playingType = HUMAN;
      } else {
        // The type stays unset after an unknown word, and Init then chooses one.
        logMessage("Players: playing type \"%.40s\" of player %d unknown, skipped FAILED", items[j].c_str(), j);
      }
    }
  } else if ((v = value("PLAYERSBITMAPS:"))) {
    const std::vector<std::string> items = ListItems(v);
    for (int j = 0; j < count && j < static_cast<int>(items.size()); ++j) {
      // The name is tested before the present picture is touched; otherwise a refused name would
      // delete it and leave the player with none.
      if (!IsPictureNameInside(items[j].c_str())) {
        loadMapPicture(items[j].c_str());  // refused with a log line; the shared picture stays
        continue;
      }
      PlayerRecord& record = players[j];
      // A picture of the player's own from an earlier line is freed, but the shared one must
      // survive because other records may still use it.
      if (record.armyPicture != sharedArmyPicture) DeletePicture(record.armyPicture);
      record.armyPicture = loadMapPicture(items[j].c_str());
      record.tintArmy = items[j] == "ARMY.PNG" ? 1 : 0;
    }
  } else if ((v = value("PLAYERS_SHIELD_BITMAPS:"))) {
    const std::vector<std::string> items = ListItems(v);
    for (int j = 0; j < count && j < static_cast<int>(items.size()); ++j) {
      if (!IsPictureNameInside(items[j].c_str())) {
        loadMapPicture(items[j].c_str());  // refused with a log line
        continue;
      }
      // Shield pictures are not shared between records, so the old one can be replaced without the
      // comparison that army pictures need.
      ReplacePicture(players[j].shieldPicture, loadMapPicture(items[j].c_str()));
    }
  }
}

// --- currents_players.txt --------------------------------------------------------------------

bool PlayerManager::SavePlayers() {
  SaveFileWriter out("currents_players.txt");
  if (!out.isOpen()) return false;
  // ParsePlayersLine has no key for this count; loading rebuilds it from the "id:" lines.
  out.line("nbPlayers:%d", playerCount);
  out.line("---");
  for (int p = 0; p < playerCount && p < kMaxPlayers; ++p) {
    const PlayerRecord& record = players[p];
    // The id must open each block, since the loader ignores player lines until it has read a valid
    // one.
    out.line("id:%d", p);
    out.line("name:%s", record.name);
    out.line("color:%d", record.color);
    out.line("team:%d", record.team);
    out.line("playing time:%d", record.playingTime);
    out.line("playing type:%s", record.playingType == HUMAN ? "HUMAN" : "COMPUTER");
    out.line("AI level:%d", record.aiLevel);
    out.line("Kills:%d", record.Kills);
    out.line("Losts:%d", record.Losts);
    // The keys are the map's resource names, and the loader builds its keys the same way, so
    // stocks are found again only if those names have not changed.
    for (int i = 0; i < 3; ++i) out.line("%s:%d", MapResourceName(i), record.resources[i]);
    out.line("recruits:%d", record.recruits);
    for (int i = 0; i < 3; ++i) out.line("%s_inc:%d", MapResourceName(i), record.incomes[i]);
    out.line("recruits_inc:%d", record.recruitsIncome);
    out.line("---");
  }
  return out.finish();
}

bool PlayerManager::LoadPlayers() {
  const int32_t before = playerCount;
  const bool read = ReadSaveFile(
      playersReader, "currents_players.txt", [this](const char* line) { ParsePlayersLine(line); },
      [this] {
        playerCount = 0;
        parsedPlayer = -1;
      });
  // Without a valid "id:" line the earlier count is put back: 4 players before the call are 4
  // after it, and the result is false. The log line appears only if the count had really been
  // changed.
  if (playerCount < 1) {
    if (before != playerCount) logMessage("Players: the saved players name no valid player, the map's kept FAILED");
    playerCount = before < 1 ? 1 : before;
    return false;
  }
  return read;
}

// An "id:" line chooses the record, and the lines after it fill that record until the next id. A
// key that does not occur leaves its field as it was.
void PlayerManager::ParsePlayersLine(const char* line) {
  const char* v = nullptr;
  if ((v = AfterKey(line, "id:"))) {
    parsedPlayer = ParseDecimal(v);
    if (parsedPlayer < 0 || parsedPlayer >= kMaxPlayers) {
      logMessage("Players: saved player %d outside 0..%d, its lines skipped FAILED", parsedPlayer, kMaxPlayers - 1);
      // With -1 the rest of this block is skipped, so its values cannot land in the record of the
      // player before it.
      parsedPlayer = -1;
    } else if (playerCount < kMaxPlayers) {
      // The count grows with each valid id line, so the ids 0, 1 and 2 written by SavePlayers give
      // 3.
      ++playerCount;
    }
    return;
  }
  if (parsedPlayer < 0) return;
  PlayerRecord& record = players[parsedPlayer];
  if ((v = AfterKey(line, "name:"))) {
    CopyText(record.name, v);
    return;
  }
  if ((v = AfterKey(line, "color:"))) {
    const int32_t color = ParseDecimal(v);
    if (color >= 0 && color < kMaxPlayers) {
      record.color = color;
    } else {
      logMessage("Players: colour index %d of player %d outside 0..%d, skipped FAILED", color, parsedPlayer, kMaxPlayers - 1);
    }
    return;
  }
  if ((v = AfterKey(line, "team:"))) {
    const int32_t team = ParseDecimal(v);
    // Here -1 is a valid value, meaning no team, unlike for the colour index above.
    if (team >= -1 && team < kMaxPlayers) {
      record.team = team;
    } else {
      logMessage("Players: team %d of player %d outside -1..%d, skipped FAILED", team, parsedPlayer, kMaxPlayers - 1);
    }
    return;
  }
  if ((v = AfterKey(line, "playing time:"))) {
    record.playingTime = ParseDecimal(v);
    return;
  }
  if ((v = AfterKey(line, "playing type:"))) {
    const std::string type = UpperCased(v);
    // Any other word keeps the type the record already had.
    if (type == "COMPUTER") record.playingType = COMPUTER;
    if (type == "HUMAN") record.playingType = HUMAN;
    return;
  }
  // Stocks and incomes lie within the limit of a resource amount either way (a production may be
  // negative); the counts of the game take any number and grow with saturation.
  constexpr int32_t kAny = INT32_MAX, kAmount = kMaxResourceAmount;
  struct Field {
    std::string key;
    int32_t* field;
    int32_t limit;  // the value lies within -limit .. limit
  };
  // The table is built anew for each line because its pointers lead into the record chosen by the
  // last id and its keys depend on the map's resource names. The colon is part of each key, which
  // keeps "recruits:" and "recruits_inc:" apart.
  const Field fields[] = {
      {"AI level:", &record.aiLevel, kAny},
      {"Kills:", &record.Kills, kAny},
      {"Losts:", &record.Losts, kAny},
      {std::string(MapResourceName(0)) + ":", &record.resources[0], kAmount},
      {std::string(MapResourceName(1)) + ":", &record.resources[1], kAmount},
      {std::string(MapResourceName(2)) + ":", &record.resources[2], kAmount},
      {"recruits:", &record.recruits, kAmount},
      {std::string(MapResourceName(0)) + "_inc:", &record.incomes[0], kAmount},
      {std::string(MapResourceName(1)) + "_inc:", &record.incomes[1], kAmount},
      {std::string(MapResourceName(2)) + "_inc:", &record.incomes[2], kAmount},
      {"recruits_inc:", &record.recruitsIncome, kAmount},
  };
  for (const Field& f : fields) {
    if ((v = AfterKey(line, f.key.c_str()))) {
      *f.field = Bounded(ParseDecimal(v), -f.limit, f.limit, f.key.c_str());
      return;
    }
  }
}

// --- colors.txt ------------------------------------------------------------------------------

bool PlayerManager::SaveColors() {
  SaveFileWriter out("colors.txt");
  for (int k = 0; k < kMaxPlayers; ++k) {
    const Vec3& c = PlayerColorTable[k];
    // Default entry 0 is written as "0:47,93,168,". All entries are saved, whatever the player
    // count, because a player's colour index may point to any of them.
    out.line("%d:%d,%d,%d,", k, colorByte(c.x), colorByte(c.y), colorByte(c.z));
  }
  return out.finish();
}

bool PlayerManager::LoadColors() {
  return ReadSaveFile(colorsReader, "colors.txt", [this](const char* line) { ParseColorLine(line); });
}

// Reads one saved entry: "2:51,140,64," sets table entry 2. A line without an index is passed over
// silently, while an index outside the table is logged.
void PlayerManager::ParseColorLine(const char* line) {
  const IndexedNumbers parsed = ParseIndexedNumbers(line);
  if (!parsed.hasIndex) return;
  const int32_t index = parsed.index;
  if (index < 0 || index >= kMaxPlayers) {
    logMessage("Players: saved colour %d outside 0..%d, skipped FAILED", index, kMaxPlayers - 1);
    return;
  }
  // Components that the line leaves out count as 0, so an entry with only 200 becomes pure red of
  // that strength. Values are then held to 0..255, so 300 becomes 255 and -5 becomes 0.
  int32_t components[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < parsed.numbers.size(); ++i) components[i] = parsed.numbers[i];
  for (int32_t& value : components) value = value < 0 ? 0 : value > 255 ? 255 : value;
  PlayerColorTable[index] = Vec3(static_cast<float>(components[0] / 255.0), static_cast<float>(components[1] / 255.0),
                                 static_cast<float>(components[2] / 255.0));
}

// --- The singleton ---------------------------------------------------------------------------

PlayerManager* GetPlayerManager() { return playerManager; }

// The pointer leads into the manager's own table, so it must not be kept beyond the life of that
// manager.
PlayerRecord* PlayerAt(int32_t player) {
  if (playerManager == nullptr || !playerManager->IsPlayer(player)) return nullptr;
  return &playerManager->players[player];
}

int32_t CurrentPlayerCount() { return playerManager != nullptr ? playerManager->playerCount : 0; }

// A number that is no player gives false, so false alone does not mean a computer player.
bool IsHumanPlayer(int32_t player) {
  return playerManager != nullptr && playerManager->IsPlayer(player) && playerManager->players[player].playingType == HUMAN;
}

// This only constructs the manager; the map's players and pictures come with Init.
PlayerManager* NewPlayerManager() {
  playerManager = new PlayerManager();
  return playerManager;
}

// The destructor gives back the pictures. The pointer is cleared so that the lookups above answer
// "no player" instead of reaching a deleted object.
void DeletePlayerManager() {
  delete playerManager;
  playerManager = nullptr;
}

// Neither manager is deleted here: the caller receives the previous one and has to put it back or
// delete it. Null may be passed, and the lookups then find no player.
PlayerManager* ExchangePlayerManager(PlayerManager* manager) {
  PlayerManager* previous = playerManager;
  playerManager = manager;
  return previous;
}
