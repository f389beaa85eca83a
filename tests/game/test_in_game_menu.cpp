// The in-game menu: Escape, its buttons and panels, leaving the game and saving a quick battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EventManager.h"
#include "GamePaths.h"
#include "InterfaceFixture.h"
#include "SaveGames.h"
#include "TextFields.h"

namespace {

using uitest::InterfaceWorld;
using uitest::input;

// A 600 x 400 box centred at 1024 x 768: (212, 184); six labels of 150 x 30 from (257, 314).
constexpr int kButtonX = 300;
// Middle of button k's row, for clicks that are clear of its edges: k = 2 gives 314 + 60 + 15 =
// 389 in the row from 374 to 404.
int buttonY(int k) { return 314 + 30 * k + 15; }

std::vector<int> leftFor;  // true (1) for the campaign screen, 0 for the main menu
// Put into the host's leaveGame, it notes the call and returns, so the world stays loaded and a
// test can go on after the player has left.
void recordLeave(bool toCampaign) { leftFor.push_back(toCampaign ? 1 : 0); }

struct Event {
  int32_t condition, state;
  const char* brief;
  // The 1 keeps an event from counting as an initial reinforcement, which takes a delay of 0.
  int32_t delayTurn = 1;
  bool applied = false;  // the reinforcement of the same index
};
// Outside the fixture, because the links below are lambdas without a capture and cannot reach its
// members.
std::vector<Event> playerEvents;

class InGameMenu : public testing::Test {
 protected:
  void SetUp() override {
    using Size = std::pair<std::string, std::pair<float, float>>;
    // Both sizes are added before load. The box then sits at ((1024 - 600) / 2, (768 - 400) / 2) =
    // (212, 184), and the label picture's 180 rows make six strips of 30.
    world.pictures.sizes.push_back(Size{"maxi_msg_box.png", {600.0f, 400.0f}});
    world.pictures.sizes.push_back(Size{"messbox_text.png", {150.0f, 180.0f}});
    world.load();
    world.started();
    CopyText(GetMapManager()->mapName, "Test");
    NewEventManager()->Init();  // its files are part of a save
    leftFor.clear();
    playerEvents.clear();
    // The host is copied, one entry is replaced in the copy and the original goes back in
    // TearDown, so later tests see the host unchanged. Both copies are members so that they
    // outlive SetUp.
    saved = GetGameHost();
    host = saved;
    host.leaveGame = recordLeave;
    SetGameHost(&host);
    TurnLinks links = GetTurnLinks();
    links.eventCount = [](int32_t player) { return player == 0 ? static_cast<int32_t>(playerEvents.size()) : 0; };
    links.eventAt = [](int32_t player, int32_t i, int32_t* condition, int32_t* state) {
      // Player 0 alone has events here; another player or an index outside playerEvents is refused
      // with false and leaves the outputs as they were.
      if (player != 0 || i < 0 || i >= static_cast<int32_t>(playerEvents.size())) return false;
      *condition = playerEvents[i].condition;
      *state = playerEvents[i].state;
      return true;
    };
    links.eventBrief = [](int32_t, int32_t i) { return playerEvents[i].brief; };
    links.eventDelivery = [](int32_t player, int32_t i, int32_t* delayTurn, bool* applied) {
      if (player != 0 || i < 0 || i >= static_cast<int32_t>(playerEvents.size())) return false;
      *delayTurn = playerEvents[i].delayTurn;
      *applied = playerEvents[i].applied;
      return true;
    };
    SetTurnLinks(&links);
    GameMode = 0;
    CampaignMap = -1;
  }
  void TearDown() override {
    SetGameHost(&saved);
    DeleteEventManager();
  }

  void escape() {
    input().keys = {K_ESCAPE};
    world.ui().Update();
  }
  // The mouse button is released after the one Update, so that the next Update, for instance the
  // one in escape, does not see it still held.
  void click(int k) {
    InterfaceWorld::clickAt(kButtonX, buttonY(k));
    world.ui().Update();
    input().buttonDown = false;
  }
  // 0.5 is the tint of a label at rest, and it is exact in a float, so == is enough to tell it
  // from a hovered one.
  int labelDraws(float r) {
    int n = 0;
    for (const auto& call : world.callsOf(world.ui().menuLabelsPicture, "scaled")) n += call.r == r ? 1 : 0;
    return n;
  }

  gametest::SelectionGuard selection;
  InterfaceWorld world;
  GameHost saved{}, host{};
};

TEST_F(InGameMenu, EscapeOpensOnTheBriefingAndClosesEveryPanel) {
  GameInterface& ui = world.ui();
  escape();
  EXPECT_TRUE(ui.menuOpen);
  EXPECT_TRUE(ui.briefingShown);
  EXPECT_TRUE(input().keys.empty());  // waited for its release
  // Another panel is put in place of the briefing, so closing has to clear whichever is open and
  // not just the one shown on opening.
  ui.objectivesShown = true;
  ui.briefingShown = false;
  escape();
  EXPECT_FALSE(ui.menuOpen);
  EXPECT_FALSE(ui.briefingShown || ui.objectivesShown || ui.reinforcementsShown);

  // Not on a computer player's turn, nor while a fight plays.
  world.players().players[1].playingType = COMPUTER;
  world.turns().currentPlayer = 1;
  escape();
  EXPECT_FALSE(ui.menuOpen);
  world.turns().currentPlayer = 0;
  input().fightBusy = true;
  escape();
  EXPECT_FALSE(ui.menuOpen);
}

TEST_F(InGameMenu, ButtonsSwitchOnePanelAtATimeAndClose) {
  GameInterface& ui = world.ui();
  escape();
  // A button toggles its panel: pressing the one whose panel is open hides it, pressing another
  // swaps them. By number they are 0 briefing, 1 reinforcements, 2 objectives, 3 close, 4 quit, 5
  // save and quit.
  click(0);  // the briefing shown on opening: hidden again, the box left empty
  EXPECT_TRUE(ui.menuOpen);
  EXPECT_FALSE(ui.briefingShown || ui.objectivesShown || ui.reinforcementsShown);
  EXPECT_TRUE(input().latch);
  click(1);
  EXPECT_TRUE(ui.reinforcementsShown);
  click(2);
  EXPECT_TRUE(ui.objectivesShown);
  EXPECT_FALSE(ui.reinforcementsShown);
  click(0);
  EXPECT_TRUE(ui.briefingShown);
  EXPECT_FALSE(ui.objectivesShown);
  // Between two buttons' rows nothing is pressed... and a press outside the box neither.
  InterfaceWorld::clickAt(100, 100);
  ui.Update();
  EXPECT_TRUE(ui.briefingShown);
  click(3);
  EXPECT_FALSE(ui.menuOpen);
  EXPECT_FALSE(ui.briefingShown);
  EXPECT_TRUE(leftFor.empty());
}

TEST_F(InGameMenu, QuitLeavesAQuickBattleLoadedForTheMainMenu) {
  GameInterface& ui = world.ui();
  escape();
  click(4);
  ASSERT_EQ(leftFor, std::vector<int>{0});
  EXPECT_FALSE(ui.menuOpen || ui.briefingShown);
  EXPECT_NE(GetMapManager(), nullptr);

  // For a campaign the same button reports 1, the campaign screen, and resets CampaignMap to -1;
  // in the quick battle above it reported 0.
  CampaignMap = 2;
  GameMode = 1;
  escape();
  click(4);
  EXPECT_EQ(leftFor, (std::vector<int>{0, 1}));
  EXPECT_EQ(CampaignMap, -1);
}

TEST_F(InGameMenu, SaveAndQuitWritesTheSaveUnderTheMapsName) {
  escape();
  click(5);
  ASSERT_EQ(leftFor, std::vector<int>{0});
  EXPECT_STREQ(world.ui().saveName, "Test");
  const std::string preview = world.root.read("save\\QuickBattle\\save0\\preview.txt");
  // Entries in the preview are separated by \r; searching with it on both sides finds the whole
  // entry and not a longer name that starts alike.
  EXPECT_NE(preview.find("\rNickName:Test\r"), std::string::npos);
  EXPECT_TRUE(world.root.exists("save\\QuickBattle\\save0\\units.txt"));
  // Again: the next folder.
  escape();
  click(5);
  EXPECT_TRUE(world.root.exists("save\\QuickBattle\\save1\\preview.txt"));
}

TEST_F(InGameMenu, ASaveThatWasNotWrittenKeepsThePlayerInTheBattleAndTellsWhy) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* key;
  };
  const Case cases[] = {
      {"the load screen has no room for another save",
       [this] {
         // Each folder with an active preview takes a row of the load screen, so save0 to save7
         // fill all eight and the next save would be save8.
         for (int n = 0; n < 8; ++n) {  // eight rows at 1024 wide
           world.root.write("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt", "Active:true\r");
         }
       },
       "SAVE_NO_ROOM"},
      {"a file that cannot be written", [this] { world.root.makeFolder("save\\QuickBattle\\save0\\units.txt"); },
       "SAVE_NOT_WRITTEN"},
      {"the step-by-step window open", [] { input().detailsOpen = true; }, "SAVE_UNDER_WAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Folders left by the case before would shift the number of the next save or fill the list, so
    // each case starts with none; prepare then sets up its own obstacle. The second case puts a
    // folder where units.txt has to be written, so the file cannot be opened.
    std::filesystem::remove_all(world.root.full("save"));
    TurnStandIns().fight.boxShown = 0;
    input().detailsOpen = false;
    c.prepare();
    escape();
    ASSERT_TRUE(world.ui().menuOpen);
    world.record.sounds.clear();
    click(5);
    EXPECT_TRUE(leftFor.empty()) << "the battle is not left";
    EXPECT_FALSE(world.ui().menuOpen || world.ui().briefingShown);
    EXPECT_EQ(TurnStandIns().fight.boxShown, 1);
    EXPECT_STREQ(TurnStandIns().fight.boxKey, c.key);
    EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
    EXPECT_NE(GetMapManager(), nullptr);
    // No preview marks a save that was not made.
    const char* folder = std::string(c.key) == "SAVE_NO_ROOM" ? "save8" : "save0";
    EXPECT_FALSE(world.root.exists(std::string("save\\QuickBattle\\") + folder + "\\preview.txt"));
  }
  // With the way clear the same button saves and leaves.
  std::filesystem::remove_all(world.root.full("save"));
  TurnStandIns().fight.boxShown = 0;
  input().detailsOpen = false;
  escape();
  click(5);
  EXPECT_EQ(leftFor, std::vector<int>{0});
  EXPECT_TRUE(world.root.exists("save\\QuickBattle\\save0\\preview.txt"));
}

TEST_F(InGameMenu, ACampaignHasNoSaveButton) {
  GameMode = 1;
  CampaignMap = 0;
  escape();
  world.clearDraws();
  world.ui().DrawOverlayPanels();
  EXPECT_EQ(labelDraws(0.5f), 5);
  // Clicks where the sixth button would be; with no button there the press does nothing and the
  // menu stays open.
  click(5);
  EXPECT_TRUE(leftFor.empty());
  EXPECT_TRUE(world.ui().menuOpen);
  EXPECT_FALSE(world.root.exists("save\\QuickBattle\\save0\\units.txt"));
}

TEST_F(InGameMenu, DrawsTheBoxTheButtonsAndTheBriefing) {
  GameInterface& ui = world.ui();
  ui.DrawOverlayPanels();
  EXPECT_TRUE(world.callsOf(ui.menuBoxPicture, "draw").empty());  // closed: nothing

  escape();
  input().mx = kButtonX;
  input().my = buttonY(2);
  world.clearDraws();
  ui.DrawOverlayPanels();
  const auto box = world.callsOf(ui.menuBoxPicture, "draw");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].dx, 212);
  EXPECT_EQ(box[0].dy, 184);
  // The hovered label is drawn twice: all six appear at 0.5, and label 2 once more in hoverTint,
  // which makes seven draws.
  EXPECT_EQ(labelDraws(0.5f), 6);
  const auto labels = world.callsOf(ui.menuLabelsPicture, "scaled");
  int hovered = 0;
  for (const auto& call : labels) {
    if (call.r != 0.5f) {
      ++hovered;
      EXPECT_EQ(call.b, 60.0f);  // label 2's strip
      EXPECT_EQ(call.y, 374.0f);
      EXPECT_FLOAT_EQ(call.r, ui.hoverTint.x);
    }
  }
  EXPECT_EQ(hovered, 1);
  const auto name = uitest::find(world.fontLog, "Test");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name[0].x, 462);
  EXPECT_EQ(name[0].y, 314);
  EXPECT_EQ(name[0].r, 0.0f);
}

TEST_F(InGameMenu, ThePanelsListTheirEventsUnderEachPlayersName) {
  // Conditions 10 and 11 belong on the objectives panel, 2 on the reinforcements panel and 13 on
  // neither. State 1 of the first event is what brings up "completed".
  playerEvents = {{10, 1, "Hold the north"}, {13, 0, "Clock"}, {2, 0, "Fresh troops"}, {11, 0, "Last"}};
  GameInterface& ui = world.ui();
  escape();
  ui.briefingShown = false;
  ui.objectivesShown = true;
  world.clearDraws();
  ui.DrawOverlayPanels();
  // Player 0's cell at (462, 314), player 1's at (662, 314); each name outlined in its colour.
  const auto red = uitest::find(world.fontLog, "Red");
  // Five draws make an outlined name; the last one carries the player's colour, so it has to come
  // on top of the other four.
  ASSERT_EQ(red.size(), 5u);
  EXPECT_EQ(red[4].x, 462);
  EXPECT_EQ(red[4].r, 1.0f);
  EXPECT_EQ(uitest::find(world.fontLog, "Blue").back().x, 662);
  const auto held = uitest::find(world.fontLog, "Hold the north");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].y, 344);
  const auto completed = uitest::find(world.fontLog, "completed");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].y, 344);
  EXPECT_EQ(completed[0].a, 0.5f);
  // The second listed event goes 30 below the first, 344 + 30 = 374, though it is the fourth in
  // playerEvents: skipped events leave no gap.
  EXPECT_EQ(uitest::find(world.fontLog, "Last")[0].y, 374);
  EXPECT_TRUE(uitest::find(world.fontLog, "Clock").empty());
  EXPECT_TRUE(uitest::find(world.fontLog, "Fresh troops").empty());

  ui.objectivesShown = false;
  ui.reinforcementsShown = true;
  world.clearDraws();
  ui.DrawOverlayPanels();
  const auto fresh = uitest::find(world.fontLog, "Fresh troops");
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].y, 344);
  EXPECT_EQ(fresh[0].r, 0.0f);
  EXPECT_TRUE(uitest::find(world.fontLog, "Hold the north").empty());
  EXPECT_TRUE(uitest::find(world.fontLog, "Clock").empty());
}

TEST_F(InGameMenu, TheReinforcementsPanelNamesTheInitialOneAndFadesOnlyWhatCame) {
  // condition 1: TURN_REINFORCEMENT, 0: CONQUIERT_REGION_REINFORCEMENT; states 0 pending,
  // 1 reached, 2 failed.
  struct Case {
    Event event;
    const char* shown;
    bool faded;
  };
  // The name "initial reinforcement" needs condition 1 and a delay of 0 together; the conquest
  // rows with delay 0 keep their brief. Fading needs a state other than 0 and applied together:
  // the third row is reached but not applied, the last applied but pending, and both stay black.
  const Case cases[] = {
      {{1, 0, "0/0 turn", 0, false}, "initial reinforcement", false},
      {{1, 1, "turn eclapsed", 0, true}, "initial reinforcement", true},
      {{1, 1, "turn eclapsed", 3, false}, "turn eclapsed", false},  // reached, not yet delivered
      {{1, 0, "1/3 turn", 3, false}, "1/3 turn", false},
      {{0, 1, "conquer Ashmoor", 0, true}, "conquer Ashmoor", true},  // no delay, but not a turn one
      {{0, 2, "conquer Brannock", 0, true}, "conquer Brannock", true},
      {{0, 0, "conquer Tidewater", 0, true}, "conquer Tidewater", false},
  };
  GameInterface& ui = world.ui();
  escape();
  ui.briefingShown = false;
  ui.reinforcementsShown = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event.brief) + " -> " + c.shown);
    playerEvents = {c.event};
    world.clearDraws();
    ui.DrawOverlayPanels();
    const auto lines = uitest::find(world.fontLog, c.shown);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, 462);
    EXPECT_EQ(lines[0].y, 344);
    EXPECT_EQ(lines[0].r, c.faded ? 1.0f : 0.0f);
    EXPECT_EQ(lines[0].a, c.faded ? 0.5f : 1.0f);
    if (std::string(c.shown) != c.event.brief) {
      EXPECT_TRUE(uitest::find(world.fontLog, c.event.brief).empty());
    }
  }
}

// The game's own links: the delay of the event and the reinforcement of the same index.
TEST_F(InGameMenu, TheEventManagersDeliveryLinkReadsTheDelayAndTheReinforcementOfTheSameIndex) {
  // A null pointer puts the game's own links back in place of those from SetUp, so the event
  // manager's lists are read here.
  SetTurnLinks(nullptr);
  EventManager* events = GetEventManager();
  events->events[0].resize(3);
  events->events[0][1].delayTurn = 4;
  events->events[0][2].delayTurn = 0;
  events->reinforcements[0].resize(2);  // a list cut short: event 2 has none
  events->reinforcements[0][1].applied = 1;
  const TurnLinks& links = GetTurnLinks();
  int32_t delay = -1;
  // applied starts as true, and is set to true again before event 2 is read, so a link that left
  // it untouched would fail the checks for false.
  bool applied = true;
  ASSERT_TRUE(links.eventDelivery(0, 0, &delay, &applied));
  EXPECT_FALSE(applied);
  ASSERT_TRUE(links.eventDelivery(0, 1, &delay, &applied));
  EXPECT_EQ(delay, 4);
  EXPECT_TRUE(applied);
  applied = true;
  ASSERT_TRUE(links.eventDelivery(0, 2, &delay, &applied));
  EXPECT_EQ(delay, 0);
  EXPECT_FALSE(applied);
  EXPECT_FALSE(links.eventDelivery(0, 3, &delay, &applied));
  EXPECT_FALSE(links.eventDelivery(-1, 0, &delay, &applied));
  EXPECT_FALSE(links.eventDelivery(6, 0, &delay, &applied));
}

}  // namespace
