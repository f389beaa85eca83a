// The players of the loaded map: names, colours, teams, army and shield pictures, resource
// stocks, recruits, incomes, kills, losses and playing time; the map's playerinfo.txt and the two
// player files of a saved game, currents_players.txt and colors.txt.
#pragma once

#include <cstdint>

#include "KeyValueReader.h"
#include "MapManager.h"
#include "Vec3.h"

class KGraphic;

enum PlayingType : int32_t { HUMAN = 0, COMPUTER = 1 };

/** playingType before playerinfo.txt or the defaults set it. */
constexpr int32_t kPlayingTypeUnset = -1;

/** Size of one unit icon of an army picture. */
constexpr int kArmyIconSize = 55;

/**
 * The source rectangle of unit icon `icon` in an army picture: the icons are stacked in one
 * column, icon i at (0, 55 i), each 55 x 55. Every drawing of unit icons takes it from here.
 */
void ArmyIconSource(int32_t icon, float* x1, float* y1, float* x2, float* y2);

struct PlayerRecord {
  char name[256];
  int32_t color;         // index into the colour table
  int32_t resources[3];  // stocks of the map's three resources
  int32_t recruits;
  int32_t Kills;  // units of other players killed by this player's bomb strikes
  int32_t Losts;  // own units lost in fights and bomb strikes
  int32_t team;   // -1 none
  int32_t playingTime;  // milliseconds of turns played
  int32_t playingType;  // PlayingType
  int32_t aiLevel;
  int32_t incomes[3];
  int32_t recruitsIncome;
  KGraphic* shieldPicture;  // null: the map draws its default shield
  KGraphic* armyPicture;    // the shared army picture unless the map gives the player its own
  uint8_t tintArmy;         // 1: the army picture is drawn tinted with the player's colour
};

class PlayerManager {
 public:
  PlayerManager();
  ~PlayerManager();
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;

  bool Init();
  /** Init reading the map's players only, with none of their pictures (a save's check). */
  bool InitWithoutPictures();
  bool Release();
  bool Reset();

  bool ComputeIncome();
  bool ApplyIncome();
  bool ResetStocks();

  bool ReadPlayerInfo();
  void ParsePlayerInfoLine(const char* line);

  bool SavePlayers();
  bool SaveColors();
  /** False when the file could not be read, or names no valid player (the count is then kept). */
  bool LoadPlayers();
  void ParsePlayersLine(const char* line);
  bool LoadColors();
  void ParseColorLine(const char* line);

  /** Whether `player` is one of the players of the map (0 .. playerCount - 1). */
  bool IsPlayer(int32_t player) const { return player >= 0 && player < playerCount && player < kMaxPlayers; }
  /** Two different players of one team other than -1, while team play is on. */
  bool AreTeamMates(int32_t a, int32_t b) const;
  /** The colour of player `player` (its colour index into the table); grey for no player. */
  Vec3 ColorOf(int32_t player) const;

  // --- Data: read and written by the other managers and screens -----------------------------
  KeyValueReader colorsReader;
  Vec3 PlayerColorTable[kMaxPlayers];
  KeyValueReader playersReader;
  KGraphic* sharedArmyPicture = nullptr;
  int32_t playerCount = 1;
  PlayerRecord players[kMaxPlayers];
  char teamNames[kMaxPlayers][256];
  int32_t teamCount = 0;
  int32_t nextTeamName = 0;
  int32_t nextTeamNumber = 0;
  char SavedPlayerNames[kMaxPlayers][256];
  int32_t parsedPlayer = -1;

 private:
  void resetRecord(int32_t index);
  void releasePictures();
  KGraphic* loadMapPicture(const char* item);

  bool withPictures_ = true;
};

PlayerManager* GetPlayerManager();
/** The record of player `player`, nullptr when there are no players or no such player. */
PlayerRecord* PlayerAt(int32_t player);
/** The player count of the PlayerManager; 0 while none exists. */
int32_t CurrentPlayerCount();
/** Whether `player` is a player of the map and plays as a human. */
bool IsHumanPlayer(int32_t player);
PlayerManager* NewPlayerManager();
void DeletePlayerManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
PlayerManager* ExchangePlayerManager(PlayerManager* manager);
