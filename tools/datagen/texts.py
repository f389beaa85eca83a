"""The two program-wide text files: options.txt (the defaults) and msgbox.txt."""

from common import GeneratorError
from glyphs import missing_glyphs, text_width

# Key, value, in the order the game writes them back.
OPTIONS = [
    ("fullscreen", "FALSE"), ("power0", "4"), ("power1", "4"), ("width", "1024"),
    ("height", "768"), ("splash_delay", "1.000000"), ("renderer", "OPENGL"),
    ("msgbox", "TRUE"), ("multistatusbar", "TRUE"), ("timeover", "FALSE"),
    ("teams", "FALSE"), ("msgbox_enough_unit", "TRUE"), ("sound_on", "TRUE"),
]

# Every line of every message box. The box is about 280 pixels wide; lines stay within
# MAX_LINE_WIDTH of the game font so that they sit inside it.
MESSAGES = [
    ("THERE_IS_A_GAME_STARTED", "A game is in progress."),
    ("FULLSCREEN", "Full screen is chosen."),
    ("WINDOWED", "Window mode is chosen."),
    ("EFFECTIVE", "It applies at next start."),
    ("CONNEXION_0", "This map has a road"),
    ("CONNEXION_1", "to a region that"),
    ("CONNEXION_2", "does not exist."),
    ("LOSER", "Your realm has fallen."),
    ("TOTAL_AHN_0", "No human lord holds"),
    ("TOTAL_AHN_1", "any land of this map."),
    ("OPP_GLOBAL_0", "A rival now rules"),
    ("OPP_GLOBAL_1", "every region."),
    ("OPP_TURN_ECLAPSED_0", "A rival held out"),
    ("OPP_TURN_ECLAPSED_1", "to the final round."),
    ("TEAM_LOSE_0", "The war is over:"),
    ("TEAM_LOSE_1", "one alliance rules all."),
    ("WINNER", "Victory is yours!"),
    ("GLOBAL_VICTORY", "You rule every region."),
    ("CONQUEST_VICTORY", "Your goal is taken."),
    ("TURN_ECLAPSED_VICTORY", "You held to the end."),
    ("TEAM_WIN_0", "Your alliance"),
    ("TEAM_WIN_1", "has won the war!"),
    ("DO_YOU_REALLY_WANT_TO_QUIT_0", "Do you really wish"),
    ("DO_YOU_REALLY_WANT_TO_QUIT_1", "to leave Kelvarn?"),
    ("DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_0", "Begin a campaign?"),
    ("DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_1", "The game in progress"),
    ("DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2", "will be lost."),
    ("DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_0", "Begin a quick battle?"),
    ("DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_1", "The game in progress"),
    ("DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_2", "will be lost."),
    ("DO_YOU_REALLY_WANT_TO_LOAD_GAME_0", "Load a saved game?"),
    ("DO_YOU_REALLY_WANT_TO_LOAD_GAME_1", "The game in progress"),
    ("DO_YOU_REALLY_WANT_TO_LOAD_GAME_2", "will be lost."),
    ("CAN_ATTACK_MINUS_0", "No troops can march:"),
    ("CAN_ATTACK_MINUS_1", "choose units to send,"),
    ("CAN_ATTACK_MINUS_2", "one must stay home."),
    ("CAN_REINFORCE_MINUS_0", "No troops can move:"),
    ("CAN_REINFORCE_MINUS_1", "choose units to send,"),
    ("CAN_REINFORCE_MINUS_2", "one must stay home."),
    ("ALREADY_USE_ATTACK_0", "This region has"),
    ("ALREADY_USE_ATTACK_1", "already given its"),
    ("ALREADY_USE_ATTACK_2", "order this round."),
    ("LAUNCH_ATOMIC_BOMB_0", "Fire the bombard"),
    ("LAUNCH_ATOMIC_BOMB_1", "from this region?"),
    ("LAUNCH_ATOMIC_BOMB_2", "Press OK to aim."),
    ("NEVER_SHOW_AGAIN_0", "Never show again"),
    ("NEVER_SHOW_AGAIN_1", "Never show again"),
    ("SELECT_THE_REGION_0", "Now choose the"),
    ("SELECT_THE_REGION_1", "region to strike"),
    ("SELECT_THE_REGION_2", "on the map."),
    ("BUY_CARDS_OR_UNITS_0", "Your armies are spent."),
    ("BUY_CARDS_OR_UNITS_1", "Buy units or cards"),
    ("BUY_CARDS_OR_UNITS_2", "in the warehouse."),
    ("ONLY_AVAILABLE_0", "The bombard fires"),
    ("ONLY_AVAILABLE_1", "only in the move"),
    ("ONLY_AVAILABLE_2", "phase."),
    ("NOT_ENOUGH_UNITS_0", "Too few troops here:"),
    ("NOT_ENOUGH_UNITS_1", "the bombard needs"),
    ("NOT_ENOUGH_UNITS_2", "two units or more."),
    ("DONT_BELONG_0", "This bombard is"),
    ("DONT_BELONG_1", "not yours to fire."),
    ("DONT_BELONG_2", ""),
    ("SAVE_NO_ROOM_0", "No room for a new save:"),
    ("SAVE_NO_ROOM_1", "remove a save from"),
    ("SAVE_NO_ROOM_2", "the save folder."),
    ("SAVE_NOT_WRITTEN_0", "The save could not"),
    ("SAVE_NOT_WRITTEN_1", "be written."),
    ("SAVE_NOT_WRITTEN_2", "The battle goes on."),
    ("SAVE_UNDER_WAY_0", "Nothing is saved while"),
    ("SAVE_UNDER_WAY_1", "an order or a message"),
    ("SAVE_UNDER_WAY_2", "is still under way."),
    ("SAVE_REFUSED_0", "This save cannot be"),
    ("SAVE_REFUSED_1", "loaded: its files are"),
    ("SAVE_REFUSED_2", "damaged or disagree."),
]

MAX_LINE_WIDTH = 240
END_OF_GAME_KEYS = ("LOSER", "TOTAL_AHN_0", "TOTAL_AHN_1", "OPP_GLOBAL_0", "OPP_GLOBAL_1",
                    "OPP_TURN_ECLAPSED_0", "OPP_TURN_ECLAPSED_1", "TEAM_LOSE_0",
                    "TEAM_LOSE_1", "WINNER", "GLOBAL_VICTORY", "CONQUEST_VICTORY",
                    "TURN_ECLAPSED_VICTORY", "TEAM_WIN_0", "TEAM_WIN_1")


def _validate_messages():
    for key, text in MESSAGES:
        if missing_glyphs(text):
            raise GeneratorError("msgbox %s: characters the font lacks" % key)
        if text_width(text) > MAX_LINE_WIDTH:
            raise GeneratorError("msgbox %s: %d pixels wide" % (key, text_width(text)))
    values = dict(MESSAGES)
    first_lines = [v for k, v in MESSAGES if k.endswith("_0") and k != "BUY_CARDS_OR_UNITS_0"]
    if values["BUY_CARDS_OR_UNITS_0"] in first_lines:
        raise GeneratorError("BUY_CARDS_OR_UNITS_0 must differ from every other first line")
    if values["LOSER"] in (values["WINNER"], values["TEAM_LOSE_0"]):
        raise GeneratorError("LOSER must differ from WINNER and TEAM_LOSE_0")


def write(out):
    out.write_text("options.txt", ["%s:%s" % kv for kv in OPTIONS])
    _validate_messages()
    lines = ["%s:%s" % kv for kv in MESSAGES]
    out.write_text("msgbox.txt", lines)
