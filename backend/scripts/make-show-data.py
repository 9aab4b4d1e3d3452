#!/usr/bin/env python3
"""Writes the show pages, the all-shows list and the Spanish section of every brand into backend/data.

Run from the repository root after changing the lists below; the build draws the artwork the replies name.
The all-shows grid shows square tiles, so its tiles name square pictures; the other pages show 16:9 tiles.
"""
import json
import os

BRANDS = ["004", "008", "009"]
SHOWS = [
    ("s-1001", "Pip and the Paper Boats", "pip"), ("s-1002", "Moonbase Mabel", "mab"),
    ("s-1003", "The Puddle Jumpers", "pud"), ("s-1004", "Captain Crumb", "cru"),
    ("s-1005", "Rosie's Robot Garden", "ros"), ("s-1006", "Tumble Town", "tum"),
    ("s-1007", "Otto the Otter", "ott"), ("s-1008", "Starlight Station", "sta"),
    ("s-1009", "Beep and Boo", "bee"), ("s-1010", "The Kite Club", "kit"),
    ("s-1011", "Noodle Forest", "noo"), ("s-1012", "Wobble Bridge", "wob"),
]
# Shows with a page of their own: (show index, [(module suffix, group title, kind, count)]).
PAGES = [
    (0, [("episodes", "Full Episodes", "episode", 14), ("clips", "Clips", "clip", 9), ("games", "Games", "game", 3)]),
    (1, [("episodes", "Full Episodes", "episode", 12), ("clips", "Songs", "clip", 6)]),
    (2, [("episodes", "Full Episodes", "episode", 10), ("clips", "Clips", "clip", 5)]),
    (3, [("episodes", "Full Episodes", "episode", 8)]),
]
SPANISH = [("espanol-episodios", "Episodios", "episode", 17), ("espanol-series", "Series", "show", 12),
           ("espanol-cortos", "Cortos", "clip", 9)]


def images(brand, key, kind, square=False):
    size = "1x1"
    if square:  # as wide as high, under a name of its own
        return {"image": [{"type": size, "quality": q, "width": w, "height": w,
                           "value": "{base}/media/artwork/%s-%s-square-%s.png" % (brand, key, q)}
                          for q, w in (("high", 640), ("medium", 480), ("low", 320))]}
    return {"image": [{"type": size, "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-%s-%s.png" % (brand, key, q)}
                      for q, w, h in (("high", 640, 360), ("medium", 480, 270), ("low", 320, 180))]}


def show_tile(brand, n, show, square=False):
    sid, title, _ = show
    return {"id": 700 + n, "type": "show", "title": title, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, "show-" + sid, "show", square),
            "link": {"type": "show", "value": sid, "target": "_self", "external": False},
            "show": {"id": sid, "title": title, "tracktitle": title.lower()}}


def video_tile(brand, tile_id, show, kind, n, lang):
    sid, title, prefix = show
    season = 1 + n // 10
    episode = n % 10 + 1
    if kind == "episode":
        name = ("Episodio %d" if lang == "es" else "Episode %d") % (season * 100 + episode)
    else:
        name = ("Corto %d" if lang == "es" else "Clip %d") % (n + 1)
    vid = "v-%s-%s-%d" % (sid[2:], kind[0], n + 1)
    access = 1 if kind == "episode" and n % 5 == 4 else 0
    return {"id": tile_id, "type": "video", "title": "%s: %s" % (title, name), "accesslevel": access,
            "width": 1, "height": 1, "images": images(brand, vid, kind),
            "link": {"type": "video", "value": vid, "target": "_self", "external": False},
            "video": {"id": vid, "title": name, "showtitle": title, "showprefix": prefix,
                      "description": "%s, %s." % (title, name.lower()),
                      "seasonnumber": str(season), "episodenumber": str(episode),
                      "duration": "660000" if kind == "episode" else "120000",
                      "airtime": "{day:-%d}" % (n + 1), "accesslevel": str(access)}}


def game_tile(brand, tile_id, show, n):
    sid, title, _ = show
    gid = "g-%s-%d" % (sid[2:], n + 1)
    name = "%s Game %d" % (title, n + 1)
    return {"id": tile_id, "type": "game", "title": name, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, gid, "game"),
            "link": {"type": "game", "value": gid, "target": "_self", "external": False},
            "game": {"id": gid, "title": name}}


def module(mid, title, tiles):
    return {"id": mid, "type": "tilegroup", "title": title,
            "tilegroup": {"title": title, "template": "grid", "tileflow": "template", "tiles": {"tile": tiles}}}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    for brand in BRANDS:
        root = os.path.join("backend", "data", brand)
        lang = "es" if brand == "008" else "en"
        write(os.path.join(root, "module", "allshows-grid.json"),
              module("allshows-grid", "All Shows", [show_tile(brand, n, s, square=True) for n, s in enumerate(SHOWS)]))
        tile_id = 2000
        for index, groups in PAGES:
            show = SHOWS[index]
            layout_modules = [{"type": "slideshow", "id": "featured-slideshow"}]
            for suffix, title, kind, count in groups:
                mid = "show-%s-%s" % (show[0], suffix)
                tiles = []
                for n in range(count):
                    tile_id += 1
                    tiles.append(game_tile(brand, tile_id, show, n) if kind == "game"
                                 else video_tile(brand, tile_id, show, kind, n, lang))
                write(os.path.join(root, "module", mid + ".json"), module(mid, title, tiles))
                layout_modules.append({"type": "tilegroup", "id": mid})
            write(os.path.join(root, "layout", "show-%s.json" % show[0]),
                  {"type": "show", "show": {"id": show[0], "tracktitle": show[1].lower()},
                   "style": {"background": ""}, "modules": layout_modules})
        spanish_modules = [{"type": "slideshow", "id": "featured-slideshow"}]
        for mid, title, kind, count in SPANISH:
            tiles = []
            for n in range(count):
                tile_id += 1
                show = SHOWS[n % len(SHOWS)]
                tiles.append(show_tile(brand, n, show) if kind == "show"
                             else video_tile(brand, tile_id, show, kind, n, "es"))
            write(os.path.join(root, "module", mid + ".json"), module(mid, title, tiles))
            spanish_modules.append({"type": "tilegroup", "id": mid})
        write(os.path.join(root, "layout", "en_espanol.json"), {"type": "en_espanol", "modules": spanish_modules})


if __name__ == "__main__":
    main()
