"""What the maps are: their shapes, names, players, objectives and briefings."""


class PlayerSpec:
    def __init__(self, name, colour, human=False, start_regions=2):
        self.name = name
        self.colour = colour
        self.human = human
        self.start_regions = start_regions


class MapSpec:
    def __init__(self, folder, title, brief, seed, blobs, counts, players, region_names,
                 land_fraction=0.42, noise=0.55, warp=18.0, capitals=None, objectives="quick",
                 levels=("Normal", "Normal", "Normal"), capital_hint=None, hold_turns=None):
        self.folder = folder          # e.g. "QuickBattle/map0"
        self.title = title
        self.brief = brief
        self.seed = seed
        self.blobs = blobs
        self.counts = counts
        self.players = players
        self.region_names = region_names
        self.land_fraction = land_fraction
        self.noise = noise
        self.warp = warp
        self.objectives = objectives
        self.levels = levels
        # where each player's capital should lie, as canvas fractions (None: spread out)
        self.capital_hint = capital_hint
        # a campaign map the player also wins by holding out this many turns (None: no such goal)
        self.hold_turns = hold_turns
        # region names that the briefing mentions, given to a player's starting capital
        self.capital_names = {}


BLUE, RED, GREEN, GOLDEN = "2F5DA8", "B5282E", "3C8A3A", "D9A21B"
PURPLE, TEAL, ORANGE = "7A4A9E", "23868C", "D2691E"

NAMES_WEST = [
    "Ashmoor", "Brannock", "Calder Reach", "Dunmere", "Elderwood", "Fallowmere", "Greywatch",
    "Harrowgate", "Ivybridge", "Kestrel Fen", "Lornhollow", "Marrowdale", "Northfold",
    "Oakenshaw", "Pellmarsh", "Quarrymoor", "Ravenscar", "Stonehithe", "Thornbury",
    "Underleigh", "Valewick", "Westmarch", "Yarrowby", "Aldermoss", "Blackfen", "Coldharbour",
    "Deepdene", "Emberly", "Foxholt", "Gallowmere", "Hollin Gap", "Ironfell", "Juniper Hill",
    "Kingsmere", "Lowater", "Millbrook", "Nettlecombe", "Orme Head", "Pinecrest", "Redmarsh",
    "Saltmarsh", "Tallowmere", "Upperfold", "Wrenfield", "Amberdown", "Bracken Isle",
    "Crowhurst", "Dovecote", "Eastbrook", "Fernhallow",
]
NAMES_SEA = [
    "Saltcliff", "Coral Reach", "Gullhaven", "Brinewick", "Tidewater", "Skerry Point",
    "Port Almara", "Marisca", "Sable Bay", "Lantern Rock", "Kelpmoor", "Drowned Keys",
    "Serpent Isle", "Cape Dolor", "Windward", "Leeward", "Rumholt", "Pearl Sound",
    "Sirena", "Foamhold", "Gannet Isle", "Corsair Bay", "Mistral", "Tortuga Rock",
]
NAMES_NORTH = [
    "Skarn", "Frostheim", "Ulvik", "Hvitfell", "Jarnvik", "Ravnsund", "Kaldmark", "Tordal",
    "Isfjord", "Brimnes", "Valdsted", "Gorm Hollow", "Ormsby", "Snaefell", "Vargholm",
    "Eikdal", "Helgoy", "Kolbrun", "Nordvik", "Stormgard", "Ylvasund", "Björnholt",
    "Dragsvik", "Fjellstad",
]
NAMES_WORLD = NAMES_WEST[:22] + NAMES_SEA[:10] + NAMES_NORTH[:10]


def _quick_maps():
    twin = MapSpec(
        "QuickBattle/map0", "The Twin Isles",
        "Two green isles face each other across a narrow sound. Hold both shores of the "
        "strait and the crown of the isles is yours.",
        seed=101,
        blobs=[(0.27, 0.45, 0.17, 0.24, 1.1), (0.73, 0.48, 0.17, 0.22, 1.1)],
        counts=[4, 4], land_fraction=0.28, noise=0.5, warp=14.0,
        players=[PlayerSpec("House Morrow", BLUE, True, 2),
                 PlayerSpec("The Saltborn", RED, False, 2)],
        region_names=["Gullhaven", "Ashmoor", "Tidewater", "Brannock", "Saltcliff",
                      "Kestrel Fen", "Lantern Rock", "Pellmarsh"],
        capital_hint=[(0.2, 0.5), (0.8, 0.5)],
        levels=("Normal", "Normal", "Normal"))
    vael = MapSpec(
        "QuickBattle/map1", "Kingdom of Vael",
        "The old king is dead and four great houses claim his throne. Take what you can "
        "hold.",
        seed=202,
        blobs=[(0.45, 0.48, 0.36, 0.30, 1.0), (0.65, 0.35, 0.2, 0.2, 0.5),
               (0.3, 0.62, 0.18, 0.16, 0.4)],
        counts=[20], land_fraction=0.40, noise=0.6, warp=18.0,
        players=[PlayerSpec("House Vael", BLUE, True, 2),
                 PlayerSpec("House Thorn", RED, False, 2),
                 PlayerSpec("House Orme", GREEN, False, 2),
                 PlayerSpec("House Aster", GOLDEN, False, 2)],
        region_names=NAMES_WEST[:20],
        capital_hint=[(0.2, 0.4), (0.75, 0.3), (0.7, 0.7), (0.3, 0.7)])
    world = MapSpec(
        "QuickBattle/map2", "The Known World",
        "Every realm of the known world, from the frozen north to the corsair isles. Six "
        "powers, forty-two regions, one crown.",
        seed=303,
        blobs=[(0.28, 0.40, 0.22, 0.26, 1.0), (0.72, 0.30, 0.20, 0.18, 0.95),
               (0.70, 0.68, 0.17, 0.15, 0.95), (0.36, 0.78, 0.12, 0.09, 0.8)],
        counts=[18, 12, 8, 4], land_fraction=0.42, noise=0.55, warp=15.0,
        players=[PlayerSpec("Aldmark", BLUE, True, 3),
                 PlayerSpec("Corsair League", RED, False, 3),
                 PlayerSpec("Skarn Clans", GREEN, False, 3),
                 PlayerSpec("Free Cities", GOLDEN, False, 3),
                 PlayerSpec("Ironhold", PURPLE, False, 3),
                 PlayerSpec("Tidewardens", TEAL, False, 3)],
        region_names=NAMES_WORLD,
        capital_hint=[(0.15, 0.3), (0.75, 0.75), (0.8, 0.2), (0.4, 0.6), (0.6, 0.3),
                      (0.35, 0.82)])
    return [twin, vael, world]


# The three campaigns, in the order of the campaign screen's faction map.
CAMPAIGNS = [
    {"name": "The Crown of Aldmark", "colour": BLUE,
     "motto": "Law and the long road",
     "maps": [
         MapSpec("Campaign/menu0_map0", "The Border Marches",
                 "The marcher lords of Thornbury have risen against the crown. Ride west, "
                 "take their stronghold at Thornbury, or hold the marches for three turns "
                 "until the king's host arrives.",
                 seed=411, blobs=[(0.5, 0.48, 0.34, 0.30, 1.0)], counts=[10],
                 land_fraction=0.44, objectives="campaign", hold_turns=3,
                 players=[PlayerSpec("Aldmark", BLUE, True, 2),
                          PlayerSpec("Thornbury Rebels", RED, False, 2),
                          PlayerSpec("Hill Tribes", ORANGE, False, 1)],
                 region_names=["Kingsmere", "Ivybridge", "Millbrook", "Thornbury",
                               "Greywatch", "Ravenscar", "Oakenshaw", "Valewick",
                               "Hollin Gap", "Wrenfield"],
                 capital_hint=[(0.8, 0.5), (0.2, 0.45), (0.5, 0.75)]),
         MapSpec("Campaign/menu0_map1", "Siege of Harrowgate",
                 "The usurper holds Harrowgate behind its walls, and his allies gather in the "
                 "fens. Break the siege lines and take the city before winter.",
                 seed=422, blobs=[(0.4, 0.5, 0.3, 0.3, 1.0), (0.7, 0.4, 0.2, 0.25, 0.7)],
                 counts=[14], land_fraction=0.46, objectives="campaign",
                 players=[PlayerSpec("Aldmark", BLUE, True, 3),
                          PlayerSpec("The Usurper", PURPLE, False, 3),
                          PlayerSpec("Fen Barons", GREEN, False, 2)],
                 region_names=["Harrowgate", "Blackfen", "Coldharbour", "Deepdene",
                               "Emberly", "Foxholt", "Gallowmere", "Lowater", "Nettlecombe",
                               "Pinecrest", "Redmarsh", "Tallowmere", "Upperfold",
                               "Amberdown"],
                 capital_hint=[(0.15, 0.5), (0.75, 0.45), (0.45, 0.75)]),
     ]},
    {"name": "The Corsair League", "colour": RED,
     "motto": "Free winds, free sails",
     "maps": [
         MapSpec("Campaign/menu1_map0", "The Salt Isles",
                 "Three isles, three harbours. Seize the harbour of Port Almara from the "
                 "Tidewardens and the league will have its home.",
                 seed=511, blobs=[(0.25, 0.4, 0.15, 0.2, 1.0), (0.62, 0.3, 0.15, 0.17, 1.0),
                                  (0.6, 0.72, 0.17, 0.13, 1.0)],
                 counts=[5, 4, 3], land_fraction=0.34, objectives="campaign",
                 players=[PlayerSpec("Corsair League", RED, True, 2),
                          PlayerSpec("Tidewardens", TEAL, False, 2),
                          PlayerSpec("Merchant Guild", GOLDEN, False, 1)],
                 region_names=NAMES_SEA[:12],
                 capital_hint=[(0.2, 0.4), (0.62, 0.7), (0.62, 0.3)]),
         MapSpec("Campaign/menu1_map1", "The Storm Coast",
                 "The admiralty fleet has found our coves. Hold the coast against them and "
                 "raid their victualling ports.",
                 seed=522, blobs=[(0.5, 0.42, 0.4, 0.22, 1.0), (0.3, 0.78, 0.12, 0.08, 0.9),
                                  (0.72, 0.8, 0.12, 0.07, 0.9)],
                 counts=[12, 2, 2], land_fraction=0.40, objectives="campaign",
                 players=[PlayerSpec("Corsair League", RED, True, 3),
                          PlayerSpec("The Admiralty", BLUE, False, 3),
                          PlayerSpec("Tidewardens", TEAL, False, 2)],
                 region_names=NAMES_SEA[8:24],
                 capital_hint=[(0.2, 0.45), (0.8, 0.4), (0.5, 0.8)]),
         MapSpec("Campaign/menu1_map2", "The Admiral's Gambit",
                 "The admiral stakes his whole fleet on one battle among the reefs. Take his "
                 "flagship harbour and the seas are ours.",
                 seed=533, blobs=[(0.3, 0.45, 0.2, 0.28, 1.0), (0.72, 0.45, 0.2, 0.28, 1.0)],
                 counts=[9, 9], land_fraction=0.38, objectives="campaign",
                 players=[PlayerSpec("Corsair League", RED, True, 4),
                          PlayerSpec("The Admiralty", BLUE, False, 4),
                          PlayerSpec("Merchant Guild", GOLDEN, False, 2)],
                 region_names=NAMES_SEA[:18],
                 capital_hint=[(0.2, 0.45), (0.82, 0.45), (0.5, 0.2)]),
     ]},
    {"name": "The Northern Clans", "colour": GREEN,
     "motto": "Iron, ice and kin",
     "maps": [
         MapSpec("Campaign/menu2_map0", "Fjords of Skarn",
                 "The clans are split and the jarl of Ravnsund calls himself king. Unite the "
                 "fjords: bring Ravnsund to its knees.",
                 seed=611, blobs=[(0.5, 0.45, 0.35, 0.3, 1.0)], counts=[12],
                 land_fraction=0.42, noise=0.75, warp=20.0, objectives="campaign",
                 players=[PlayerSpec("Skarn Clans", GREEN, True, 2),
                          PlayerSpec("Jarl of Ravnsund", PURPLE, False, 3),
                          PlayerSpec("Ice Reavers", ORANGE, False, 1)],
                 region_names=NAMES_NORTH[:12],
                 capital_hint=[(0.2, 0.6), (0.8, 0.35), (0.5, 0.2)]),
         MapSpec("Campaign/menu2_map1", "The Long Winter",
                 "Famine drives the southern barons into the clan lands. Hold the passes "
                 "through the long winter and strike at their winter camp.",
                 seed=622, blobs=[(0.5, 0.5, 0.38, 0.32, 1.0), (0.2, 0.3, 0.12, 0.14, 0.6)],
                 counts=[18], land_fraction=0.47, noise=0.7, warp=18.0, objectives="campaign",
                 players=[PlayerSpec("Skarn Clans", GREEN, True, 3),
                          PlayerSpec("Southern Barons", BLUE, False, 4),
                          PlayerSpec("Ice Reavers", ORANGE, False, 2)],
                 region_names=NAMES_NORTH[6:24],
                 capital_hint=[(0.2, 0.3), (0.75, 0.7), (0.75, 0.2)]),
     ]},
]

QUICK_MAPS = _quick_maps()
for _camp, _names in zip(CAMPAIGNS, [[{1: "Thornbury"}, {1: "Harrowgate"}],
                                     [{1: "Port Almara"}, {}, {}],
                                     [{1: "Ravnsund"}, {}]]):
    for _spec, _n in zip(_camp["maps"], _names):
        _spec.capital_names = _n


def all_maps():
    maps = list(QUICK_MAPS)
    for camp in CAMPAIGNS:
        maps.extend(camp["maps"])
    return maps
