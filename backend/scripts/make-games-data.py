#!/usr/bin/env python3
"""Writes the games tab's data of every brand: layout/games.json with two tile-group modules, their module
replies (module/games-play.json, module/games-new.json) and games.json, the game records the games service
answers by id (for the games tab's tiles and for every other game tile the brand's modules name).

Run it again after changing it; its output is committed. The game pages themselves are ours, under
backend/data/web/games/: a matching game (portrait) and a catch game (landscape); every record names one of
them as its html asset and the brand's game configuration (web/games/config-<net>.json, the brand's colours)
as its "config". The games tab's third game needs a newer application version ("updaterequired").
"""
import glob
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
BRANDS = ["004", "009", "008"]

# The games of the games tab: tile id, game id suffix, title, page, orientation, update required.
TAB_GAMES = [
    (2900, "match", "Memory Match", "match", "portrait", False),
    (2901, "catch", "Star Catch", "catch", "landscape", False),
    (2902, "next", "Sky Builder", "match", "portrait", True),
]


def record(net, game_id, title, page, orientation, update, tile_id):
    r = {
        "@id": game_id,
        "title": title,
        "accesslevel": 0,
        "orientation": orientation,
        "config": "{base}/web/games/config-%s.json" % net,
        "expiredate": "{day:60}",
        "thumbnails": {"thumbnail": {"$": "{base}/media/artwork/%s-%d-high.png" % (net, tile_id)}},
        "assets": {"asset": [{"@format": "html", "@lang": "en", "$": "{base}/web/games/%s.html" % page}]},
    }
    if update:
        r["updaterequired"] = True
    return r


def tile(net, tile_id, game_id, title, orientation, update):
    images = [{"type": "1x1", "quality": q, "width": w, "height": h,
               "value": "{base}/media/artwork/%s-%d-%s.png" % (net, tile_id, q)}
              for q, w, h in (("high", 640, 360), ("medium", 480, 270), ("low", 320, 180))]
    game = {"id": game_id, "title": title, "accesslevel": 0, "orientation": orientation}
    if update:
        game["updaterequired"] = True
    return {"id": tile_id, "type": "game", "title": title, "accesslevel": 0, "width": 1, "height": 1,
            "images": {"image": images},
            "link": {"type": "game", "value": game_id, "target": "_self", "external": False}, "game": game}


def module(module_id, title, tiles):
    return {"id": module_id, "type": "tilegroup", "title": title,
            "tilegroup": {"title": title, "template": "grid", "tileflow": "float", "accesslevel": 0,
                          "tiles": {"tile": tiles}}}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=1, ensure_ascii=False)
        f.write("\n")


for net in BRANDS:
    base = os.path.join(ROOT, net)
    records = {}
    tiles = []
    for tile_id, suffix, title, page, orientation, update in TAB_GAMES:
        game_id = "g%s%s" % (net, suffix)  # letters and digits only: a game link names it
        records[game_id] = record(net, game_id, title, page, orientation, update, tile_id)
        tiles.append(tile(net, tile_id, game_id, title, orientation, update))
    # Every other game tile of the brand's modules plays one of our two pages, by its orientation.
    for path in sorted(glob.glob(os.path.join(base, "**", "module", "*.json"), recursive=True)):
        if os.path.basename(path).startswith("games-"):
            continue
        with open(path) as f:
            data = json.load(f)
        found = data.get("tilegroup", {}).get("tiles", {}).get("tile", [])
        for t in found if isinstance(found, list) else [found]:
            g = t.get("game") if isinstance(t, dict) else None
            if not isinstance(g, dict) or not g.get("id") or g["id"] in records:
                continue
            landscape = g.get("orientation") == "landscape"
            records[g["id"]] = record(net, g["id"], t.get("title") or g.get("title", ""),
                                      "catch" if landscape else "match", g.get("orientation", "portrait"),
                                      False, t.get("id", 0))
    write(os.path.join(base, "layout", "games.json"),
          {"type": "games", "modules": [{"type": "tilegroup", "id": "games-play"},
                                        {"type": "tilegroup", "id": "games-new"}]})
    write(os.path.join(base, "module", "games-play.json"), module("games-play", "Play", tiles[:2]))
    write(os.path.join(base, "module", "games-new.json"), module("games-new", "New", tiles[2:]))
    write(os.path.join(base, "games.json"), {"games": records})
