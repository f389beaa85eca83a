"""Terrain thresholds shared by the map builder and the map art."""

MOUNTAIN = 0.8   # terrain rank above which the land is mountainous
FOREST = 0.74    # forest rank above which it is wooded
