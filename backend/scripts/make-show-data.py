#!/usr/bin/env python3
"""Writes the show pages, the all-shows list and the Spanish section of every brand into backend/data.

Run from the repository root after changing the lists below; the build draws the artwork the replies name.
The all-shows grid shows square tiles, so its tiles name square pictures; the other pages show 16:9 tiles.

Every brand has shows of its own: its roster starts with the shows of its home "Top Shows" (same ids and
titles), and no show is in two brands. Every show of the roster has a page of its own, under a slideshow of
its own slides. Show pages are English; only the Spanish section ("en_espanol", the layout the application
asks for when it shows Spanish) holds Spanish videos: their ids are their own ("v-<show>-es-<e|c>-<n>") and
their video records say "lang": "es", so the player's ad counter speaks Spanish for them and only for them.
"""
import glob
import json
import os

# Every video of the back end plays the same generated stream (scripts/media/make-vod-media: 24 s of
# content), so every record says that length: a tile, the show page and the favourites agree with what plays.
STREAM_MS = "24000"

# Per brand: its shows (id, title), the slide ids' base, and the clip a video slide plays on tablets.
BRANDS = {
    "004": {"slide_base": 9110, "clip": "rainbow", "shows": [
        ("s-1001", "Pip and the Paper Boats"), ("s-1002", "Moonbase Mabel"), ("s-1003", "The Tumbleweeds"),
        ("s-1004", "Sir Sprout"), ("s-1005", "Kite Patrol"), ("s-1006", "Marble Mountain"),
        ("s-1007", "Captain Crumb"), ("s-1008", "Otter Cove"), ("s-1009", "Rosie's Robot Garden"),
        ("s-1010", "Tumble Town"), ("s-1011", "Beep and Boo"), ("s-1012", "Noodle Forest")]},
    "009": {"slide_base": 9210, "clip": "fractal", "shows": [
        ("s-2001", "Little Lantern"), ("s-2002", "Baa-Baa Band"), ("s-2003", "Puddle Jumpers"),
        ("s-2004", "Teddy Town"), ("s-2005", "Counting Clouds"), ("s-2006", "Rocket Radish"),
        ("s-2007", "Bramble Bay"), ("s-2008", "Dot and Dash"), ("s-2009", "The Lantern Club"),
        ("s-2010", "Snowberry Lane"), ("s-2011", "Tiny Tugboat"), ("s-2012", "Whistle Woods")]},
    "008": {"slide_base": 9310, "clip": "rainbow", "shows": [
        ("s-3001", "Robo Relay"), ("s-3002", "Skate Squad"), ("s-3003", "Glitch Island"),
        ("s-3004", "The Mystery Van Club"), ("s-3005", "Turbo Tales"), ("s-3006", "Pixel Pals"),
        ("s-3007", "Ocean Rangers"), ("s-3008", "Sprig and Sprout"), ("s-3009", "Paper Planets"),
        ("s-3010", "Humming Hollow"), ("s-3011", "Mossy Moles"), ("s-3012", "Crayon Castle")]},
}
# The groups of a show page by the show's place in the roster: (module suffix, group title, kind, count).
FULL_PAGES = [
    [("episodes", "Full Episodes", "episode", 14), ("clips", "Clips", "clip", 9), ("games", "Games", "game", 3)],
    [("episodes", "Full Episodes", "episode", 12), ("clips", "Songs", "clip", 6)],
    [("episodes", "Full Episodes", "episode", 10), ("clips", "Clips", "clip", 5)],
    [("episodes", "Full Episodes", "episode", 8)],
]
SMALL_PAGE = [("episodes", "Full Episodes", "episode", 6), ("clips", "Clips", "clip", 4)]
SPANISH = [("espanol-episodios", "Episodios", "episode", 17), ("espanol-series", "Series", "show", 12),
           ("espanol-cortos", "Cortos", "clip", 9)]


def prefix(title):
    letters = [c for c in title.lower() if c.isalpha()]
    return "".join(letters[:3])


def images(brand, key, square=False):
    if square:  # as wide as high, under a name of its own
        return {"image": [{"type": "1x1", "quality": q, "width": w, "height": w,
                           "value": "{base}/media/artwork/%s-%s-square-%s.png" % (brand, key, q)}
                          for q, w in (("high", 640), ("medium", 480), ("low", 320))]}
    return {"image": [{"type": "1x1", "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-%s-%s.png" % (brand, key, q)}
                      for q, w, h in (("high", 640, 360), ("medium", 480, 270), ("low", 320, 180))]}


def show_tile(brand, n, show, square=False):
    sid, title = show
    return {"id": 700 + n, "type": "show", "title": title, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, "show-" + sid, square),
            "link": {"type": "show", "value": sid, "target": "_self", "external": False},
            "show": {"id": sid, "title": title, "tracktitle": title.lower()}}


def video_id(show, kind, n, lang):
    return "v-%s-%s%s-%d" % (show[0][2:], "es-" if lang == "es" else "", kind[0], n + 1)


def video_tile(brand, tile_id, show, kind, n, lang):
    sid, title = show
    season = 1 + n // 10
    episode = n % 10 + 1
    if kind == "episode":
        name = ("Episodio %d" if lang == "es" else "Episode %d") % (season * 100 + episode)
    else:
        name = ("Corto %d" if lang == "es" else "Clip %d") % (n + 1)
    vid = video_id(show, kind, n, lang)
    access = 1 if kind == "episode" and n % 5 == 4 else 0
    video = {"id": vid, "title": name, "showtitle": title, "showprefix": prefix(title),
             "description": "%s, %s." % (title, name.lower()),
             "seasonnumber": str(season), "episodenumber": str(episode),
             "duration": STREAM_MS,
             "airtime": "{day:-%d}" % (n + 1), "accesslevel": str(access)}
    if lang == "es":
        video["lang"] = "es"
    return {"id": tile_id, "type": "video", "title": "%s: %s" % (title, name), "accesslevel": access,
            "width": 1, "height": 1, "images": images(brand, vid),
            "link": {"type": "video", "value": vid, "target": "_self", "external": False}, "video": video}


def game_tile(brand, tile_id, show, n):
    sid, title = show
    gid = "g-%s-%d" % (sid[2:], n + 1)
    name = "%s Game %d" % (title, n + 1)
    return {"id": tile_id, "type": "game", "title": name, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, gid),
            "link": {"type": "game", "value": gid, "target": "_self", "external": False},
            "game": {"id": gid, "title": name}}


def slide_images(brand, slide_id):
    sizes = (("high", 1280, 1024), ("medium", 960, 768), ("low", 640, 512))
    return {"image": [{"type": "slide", "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-slide-%d-%s.png" % (brand, slide_id, q)}
                      for q, w, h in sizes]}


def show_slideshow(brand, b, index, show):
    """A show page's own slideshow: the show itself, then a sneak peek of its first episode."""
    sid, title = show
    first = b["slide_base"] + 10 * index + 1
    second = first + 1
    episode = video_id(show, "episode", 0, "en")
    slides = [
        {"id": first, "type": "show", "title": title, "text": title, "text2": "Brand new episodes every Friday",
         "alttext": title + ": brand new episodes every Friday", "accesslevel": 0, "overlayEnabled": True,
         "displayShowLogo": True, "images": slide_images(brand, first),
         "logo": {"type": "logo", "title": title, "value": "{base}/media/artwork/%s-slide-%d-logo.png" % (brand, first)},
         "link": {"type": "show", "value": sid, "target": "_self", "external": False},
         "show": {"id": sid, "title": title, "tracktitle": title.lower()},
         "admarker": {"id": "am-%d" % first, "params": "?slot=spotlight&slide=%d" % first}},
        {"id": second, "type": "video", "title": title, "text": title, "text2": "Watch the sneak peek",
         "alttext": title + ": watch the sneak peek", "accesslevel": 0, "overlayEnabled": True,
         "images": slide_images(brand, second), "slidevideo": "{base}/media/slides/%s.mp4" % b["clip"],
         "slideVideoRepeatCount": 0,
         "link": {"type": "video", "value": episode, "target": "_self", "external": False},
         "video": {"id": episode, "title": "Episode 101", "showtitle": title, "episodenumber": "1",
                   "duration": STREAM_MS, "airtime": "{day:-1}", "accesslevel": "0", "type": "lf"},
         "admarker": {"id": "am-%d" % second, "params": "?slot=spotlight&slide=%d" % second}},
    ]
    mid = "show-%s-slideshow" % sid
    return mid, {"id": mid, "type": "slideshow", "title": title,
                 "slideshow": {"brand": brand, "delay": {"unit": "millisecond", "value": 5000}, "autoplay": True,
                               "slides": {"slide": slides}}}


def module(mid, title, tiles):
    return {"id": mid, "type": "tilegroup", "title": title,
            "tilegroup": {"title": title, "template": "grid", "tileflow": "template", "tiles": {"tile": tiles}}}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    for brand, b in BRANDS.items():
        root = os.path.join("backend", "data", brand)
        # Pages of shows no longer in the roster would still answer: start from none.
        for old in glob.glob(os.path.join(root, "layout", "show-s-*.json")) + \
                glob.glob(os.path.join(root, "module", "show-s-*.json")):
            os.remove(old)
        shows = b["shows"]
        write(os.path.join(root, "module", "allshows-grid.json"),
              module("allshows-grid", "All Shows", [show_tile(brand, n, s, square=True) for n, s in enumerate(shows)]))
        tile_id = 2000
        for index, show in enumerate(shows):
            slideshow_id, slideshow = show_slideshow(brand, b, index, show)
            write(os.path.join(root, "module", slideshow_id + ".json"), slideshow)
            layout_modules = [{"type": "slideshow", "id": slideshow_id}]
            for suffix, title, kind, count in (FULL_PAGES[index] if index < len(FULL_PAGES) else SMALL_PAGE):
                mid = "show-%s-%s" % (show[0], suffix)
                tiles = []
                for n in range(count):
                    tile_id += 1
                    tiles.append(game_tile(brand, tile_id, show, n) if kind == "game"
                                 else video_tile(brand, tile_id, show, kind, n, "en"))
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
                show = shows[n % len(shows)]
                tiles.append(show_tile(brand, n, show) if kind == "show"
                             else video_tile(brand, tile_id, show, kind, n, "es"))
            write(os.path.join(root, "module", mid + ".json"), module(mid, title, tiles))
            spanish_modules.append({"type": "tilegroup", "id": mid})
        write(os.path.join(root, "layout", "en_espanol.json"), {"type": "en_espanol", "modules": spanish_modules})


if __name__ == "__main__":
    main()
