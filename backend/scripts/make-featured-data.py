#!/usr/bin/env python3
"""Writes the home screen's module replies of every brand (backend/data/<brand>/module/featured-*.json).

Run it again after changing it; its output is committed. Every tile carries its artwork in three qualities of
the size type "1x1" under {base}/media/artwork/ (drawn at build time by tools/brand-images.cpp --artwork), and
dates as "{day:N}" (N days from the serving moment, fractions allowed) so that "new" and "expires soon" hold on
any day the back end runs. Durations are milliseconds.

The two modules other tests read (featured-new, featured-shows) keep their tiles, ids and kinds; only their
pictures, sizes, durations and dates are brought to this form.

Brand 008's home screen is a grid of square tiles (the other brands show rows of 16:9 tiles), so its home
modules name square pictures ("<net>-<tile id>-square-<quality>.png", as wide as high).

The "Collections" row leads to pages of the brand's shows: its show tiles name the shows' own ids, and each
collection gets a page of its own ("layout/collection-<id>.json"): a header slide with the collection's title
and picture, the episodes of its show when the brand has that show's page, then the brand's shows (the
all-shows grid on a square-home brand, whose home rows are square). Run make-show-data.py first: the show pages
are read from its output. An id without a page has none (the back end answers 404), never another page's layout.
"""
import copy
import glob
import json
import os
import sys

# Every video of the back end plays the same generated stream (scripts/media/make-vod-media: 24 s of
# content), so every record says that length: a tile, the show page and the favourites agree with what plays.
STREAM_MS = "24000"

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

SHOWS = {
    "004": ["Pip and the Paper Boats", "Moonbase Mabel", "The Tumbleweeds", "Sir Sprout", "Kite Patrol",
            "Marble Mountain", "Captain Crumb", "Otter Cove"],
    "009": ["Puddle Jumpers", "Rocket Radish", "Bramble Bay", "Dot and Dash", "The Lantern Club",
            "Snowberry Lane", "Tiny Tugboat", "Whistle Woods"],
    "008": ["Sprig and Sprout", "Paper Planets", "Humming Hollow", "Mossy Moles", "Crayon Castle",
            "Button Bunnies", "Tidepool Tales", "Sunny Sails"],
}


SQUARE_HOME = {"008"}


def images(brand, key):
    return {"image": [{"type": "1x1", "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-%s-%s.png" % (brand, key, q)}
                      for q, w, h in (("high", 640, 360), ("medium", 480, 270), ("low", 320, 180))]}


def squared(doc):
    """The module with every 1x1 picture of its tiles square, under a name of its own."""
    doc = copy.deepcopy(doc)
    for tile in doc["tilegroup"]["tiles"]["tile"]:
        for image in tile.get("images", {}).get("image", []):
            q = image["quality"]
            image["width"] = image["height"] = {"high": 640, "medium": 480, "low": 320}[q]
            image["value"] = image["value"][:-len(q + ".png")] + "square-" + q + ".png"
    return doc


def video_tile(brand, tile_id, show, number, minutes, access=0, air=-40, expires=None, short=False, description=None):
    vid = "v-%s-%d" % (brand, tile_id)
    title = ("%s: Clip %d" if short else "%s: Episode %d") % (show, number)
    video = {"id": vid, "title": ("Clip %d" if short else "Episode %d") % number, "showtitle": show,
             "description": description or "%s, %s %d: a story of friends, surprises and a big idea." % (
                 show, "clip" if short else "episode", number),
             "episodenumber": str(number), "duration": STREAM_MS,
             "airtime": "{day:%s}" % air, "accesslevel": str(access), "type": "sf" if short else "lf"}
    if expires is not None:
        video["expiredate"] = "{day:%s}" % expires
    return {"id": tile_id, "type": "video", "title": title, "accesslevel": access,
            "width": 1, "height": 1, "images": images(brand, tile_id),
            "link": {"type": "video", "value": vid, "target": "_self", "external": False}, "video": video}


def show_tile(brand, tile_id, show, kind="show", new_days=None, sid=None):
    sid = sid or "s-%s-%d" % (brand, tile_id)
    record = {"id": sid, "title": show, "tracktitle": show.lower()}
    if new_days is not None:
        record["latestepisodeairdate"] = "{day:%s}" % new_days
    return {"id": tile_id, "type": kind, "title": show, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, tile_id), "link": {"type": kind, "value": sid, "target": "_self", "external": False},
            "show": record}


def game_tile(brand, tile_id, title, access=0):
    gid = "g-%s-%d" % (brand, tile_id)
    return {"id": tile_id, "type": "game", "title": title, "accesslevel": access, "width": 1, "height": 1,
            "images": images(brand, tile_id), "link": {"type": "game", "value": gid, "target": "_self", "external": False},
            "game": {"id": gid, "title": title, "accesslevel": access, "orientation": "landscape"}}


def link_tile(brand, tile_id, title, value, target="_blank", external=True):
    return {"id": tile_id, "type": "link", "title": title, "accesslevel": 0, "width": 1, "height": 1,
            "images": images(brand, tile_id),
            "link": {"type": "link", "value": value, "target": target, "external": external}}


def view_more(brand, tile_id, kind):
    return {"id": tile_id, "type": "viewmore", "title": "View more", "width": 1, "height": 1,
            "link": {"type": kind, "value": kind}}


def module(mid, title, tiles, colours=None):
    group = {"title": title, "template": "row", "tileflow": "float", "accesslevel": 0, "tiles": {"tile": tiles}}
    if colours:
        group["backgroundcolor"], group["fontcolor"] = colours
    return {"id": mid, "type": "tilegroup", "title": title, "tilegroup": group}


def write(path, value, indent=1):
    with open(path, "w") as out:
        json.dump(value, out, indent=indent, ensure_ascii=False)
        out.write("\n")


def write_home(brand, name, doc):
    """Writes a home module: square pictures on a square-home brand."""
    mod = os.path.join(ROOT, brand, "module")
    if brand in SQUARE_HOME:
        doc = squared(doc)
    write(os.path.join(mod, name + ".json"), doc)


def brand_show_ids(brand):
    """Title -> id of the brand's own shows (its all-shows grid)."""
    with open(os.path.join(ROOT, brand, "module", "allshows-grid.json")) as f:
        grid = json.load(f)
    return {t["title"]: t["show"]["id"] for t in grid["tilegroup"]["tiles"]["tile"] if t.get("type") == "show"}


def refresh_existing(brand, name):
    """Brings an existing module's tiles to the served form without changing what they are."""
    path = os.path.join(ROOT, brand, "module", name + ".json")
    with open(path) as f:
        doc = json.load(f)
    for i, tile in enumerate(doc["tilegroup"]["tiles"]["tile"]):
        tile["width"], tile["height"] = 1, 1
        if tile.get("type") != "viewmore":
            tile["images"] = images(brand, tile["id"])
        video = tile.get("video")
        if isinstance(video, dict):
            video["duration"] = STREAM_MS
            video["airtime"] = "{day:%s}" % (-(i * 3 % 20) - 0.5)
            video.setdefault("showtitle", tile.get("title", "").split(":")[0])
            if i % 5 == 3:
                video["expiredate"] = "{day:%s}" % (i % 6 + 0.6)
    write_home(brand, name, doc)


def slide_images(brand, slide_id):
    sizes = (("high", 1280, 1024), ("medium", 960, 768), ("low", 640, 512))
    return {"image": [{"type": "slide", "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-slide-%d-%s.png" % (brand, slide_id, q)}
                      for q, w, h in sizes]}


def show_page_of(brand, title):
    """The id of the brand's show page whose show has this title, or None."""
    for path in sorted(glob.glob(os.path.join(ROOT, brand, "layout", "show-s-*.json"))):
        with open(path) as f:
            page = json.load(f)
        if page.get("show", {}).get("tracktitle") == title.lower():
            return page["show"]["id"]
    return None


def write_collection_page(brand, tile):
    """A collection's own page: its header slide (the collection's picture and title), the episodes of its show
    when the brand has a page for that show, then the brand's shows."""
    sid, title = tile["link"]["value"], tile["title"]
    show_title = title[len("Best of "):] if title.startswith("Best of ") else title
    show_id = show_page_of(brand, show_title)
    slide = {"id": tile["id"], "type": "show", "title": title, "text": title, "text2": "A collection of favourites",
             "alttext": title, "accesslevel": 0, "overlayEnabled": True, "images": slide_images(brand, tile["id"]),
             "show": {"title": show_title, "tracktitle": show_title.lower()}}
    if show_id:
        slide["link"] = {"type": "show", "value": show_id, "target": "_self", "external": False}
        slide["show"]["id"] = show_id
    slideshow_id = "collection-%s-slideshow" % sid
    write(os.path.join(ROOT, brand, "module", slideshow_id + ".json"),
          {"id": slideshow_id, "type": "slideshow", "title": title,
           "slideshow": {"brand": brand, "delay": {"unit": "millisecond", "value": 5000}, "autoplay": False,
                         "slides": {"slide": [slide]}}})
    modules = [{"type": "slideshow", "id": slideshow_id}]
    if show_id:
        modules.append({"type": "tilegroup", "id": "show-%s-episodes" % show_id})
    modules.append({"type": "tilegroup", "id": "allshows-grid" if brand in SQUARE_HOME else "featured-shows"})
    write(os.path.join(ROOT, brand, "layout", "collection-%s.json" % sid),
          {"type": "collection", "collection": {"id": sid, "tracktitle": title.lower()},
           "style": {"background": ""}, "modules": modules}, indent=2)


def main():
    for brand, shows in SHOWS.items():
        refresh_existing(brand, "featured-new")
        refresh_existing(brand, "featured-shows")
        base = 2000
        episodes = []
        for i in range(30):
            show = shows[i % len(shows)]
            episodes.append(video_tile(brand, base + i, show, 200 + i, 11 + (i * 7) % 12 + 0.5, access=1 if i % 4 == 2 else 0,
                                       air=-(i // 3) - 0.25, expires=(i % 9) + 0.5 if i % 6 == 5 else None))
        write_home(brand, "featured-episodes", module("featured-episodes", "Full Episodes", episodes))

        clips = [video_tile(brand, base + 100 + i, shows[(i + 3) % len(shows)], i + 1, 1 + (i % 4) + 0.25,
                            access=1 if i % 5 == 4 else 0, air=-(i % 12) - 0.5, short=True) for i in range(16)]
        write_home(brand, "featured-clips", module("featured-clips", "Short Clips", clips, ("#E8553E", "#FFFFFF")))

        leaving = [video_tile(brand, base + 200 + i, shows[(i + 5) % len(shows)], 100 + i, 22.0, air=-60 - i,
                              expires=i * 0.7 + 0.3) for i in range(10)]
        write_home(brand, "featured-leaving", module("featured-leaving", "Last Chance", leaving))

        game_names = ["Bubble Pop", "Rocket Race", "Garden Maze", "Puzzle Pals", "Star Catcher", "Snack Stack",
                      "Balloon Bounce", "Treasure Dig", "Color Splash", "Tiny Golf", "Jumping Jacks", "Moon Hop"]
        games = [game_tile(brand, base + 300 + i, name, access=1 if i % 6 == 5 else 0) for i, name in enumerate(game_names)]
        games.append(view_more(brand, base + 399, "games"))
        write_home(brand, "featured-games", module("featured-games", "Games", games, ("#3FA34D", "#FFFFFF")))

        own = brand_show_ids(brand)
        collections = [show_tile(brand, base + 400 + i, "Best of " + show, "collection") for i, show in enumerate(shows)]
        for old in glob.glob(os.path.join(ROOT, brand, "layout", "collection-*.json")):
            os.remove(old)
        collections += [show_tile(brand, base + 420 + i, show, "show", new_days=-i, sid=own.get(show))
                        for i, show in enumerate(shows[:4])]
        collections.append(view_more(brand, base + 499, "shows"))
        write_home(brand, "featured-collections", module("featured-collections", "Collections", collections))
        for tile in collections:
            if tile["type"] == "collection":
                write_collection_page(brand, tile)

        # Every way a link tile goes: the in-app web page, out of the application behind the parental gate
        # ("_app" and "_blank" with the external flag), and a link into the application.
        extras = [link_tile(brand, base + 502, "Privacy", "{base}/media/pages/privacy.html", "_blank", False),
                  link_tile(brand, base + 504, "Our Website", "https://www.example.com/", "_app", True),
                  link_tile(brand, base + 500, "Parents' Corner", "{base}/media/pages/learn-more.html"),
                  link_tile(brand, base + 501, "Live TV", "zelvor://live", "_app", False),
                  link_tile(brand, base + 503, "Terms", "{base}/media/pages/terms.html")]
        write_home(brand, "featured-extras", module("featured-extras", "Extras", extras, ("#8E44AD", "#FFFFFF")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
