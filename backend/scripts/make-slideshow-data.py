#!/usr/bin/env python3
"""Writes the home slideshow of every brand (backend/data/<net>/module/featured-slideshow.json) and the sponsor
logos of its ad markers (backend/data/common/sponsors.json, keeping the entries already there).

Each slideshow has three slides: a show with its logo and a sponsor, a video slide that plays a clip on
tablets (also with a sponsor), and a game slide whose ad marker the ads service knows no sponsor for. Pictures
and logos are cards the build draws under /media/artwork/ (tools/brand-images.cpp --artwork); the clips are
made by scripts/media/make-slide-clips. Run it again after changing it; the files are committed."""

import json
import os

# Every video of the back end plays the same generated stream (scripts/media/make-vod-media: 24 s of
# content), so every record says that length: a tile, the show page and the favourites agree with what plays.
STREAM_MS = "24000"

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

BRANDS = {
    "004": {"base": 9100, "show": ("s-1001", "Pip and the Paper Boats"), "video_show": "Moonbase Mabel",
            "game": ("g004catch", "Star Catch"), "clip": "rainbow", "sponsors": ["Sunny Oats", "Bright Paints"]},
    "009": {"base": 9200, "show": ("s-2001", "Little Lantern"), "video_show": "Puddle Jumpers",
            "game": ("g009catch", "Star Catch"), "clip": "fractal", "sponsors": ["Cosy Blankets", "Splash Boots"]},
    "008": {"base": 9300, "show": ("s-3001", "Robo Relay"), "video_show": "Skate Squad",
            "game": ("g008catch", "Star Catch"), "clip": "rainbow", "sponsors": ["Rocket Juice", "Wheelie Shoes"]},
}


def images(net, slide_id):
    sizes = {"high": (1280, 1024), "medium": (960, 768), "low": (640, 512)}
    return {"image": [{"type": "slide", "quality": q, "width": w, "height": h,
                       "value": "{base}/media/artwork/%s-slide-%d-%s.png" % (net, slide_id, q)}
                      for q, (w, h) in sizes.items()]}


def marker(slide_id):
    return {"id": "am-%d" % slide_id, "params": "?slot=spotlight&slide=%d" % slide_id}


def slideshow(net, b):
    first, second, third = b["base"] + 1, b["base"] + 2, b["base"] + 3
    show_id, show_title = b["show"]
    game_id, game_title = b["game"]
    slides = [
        {"id": first, "type": "show", "title": show_title, "text": show_title,
         "text2": "Brand new episodes every Friday", "alttext": show_title + ": brand new episodes every Friday",
         "accesslevel": 0, "overlayEnabled": True, "displayShowLogo": True, "images": images(net, first),
         "logo": {"type": "logo", "title": show_title,
                  "value": "{base}/media/artwork/%s-slide-%d-logo.png" % (net, first)},
         "link": {"type": "show", "value": show_id, "target": "_self", "external": False},
         "show": {"id": show_id, "title": show_title, "tracktitle": show_title},
         "admarker": marker(first)},
        {"id": second, "type": "video", "title": b["video_show"], "text": b["video_show"],
         "text2": "Watch the sneak peek", "alttext": b["video_show"] + ": watch the sneak peek",
         "accesslevel": 0, "overlayEnabled": True, "images": images(net, second),
         "slidevideo": "{base}/media/slides/%s.mp4" % b["clip"], "slideVideoRepeatCount": 0,
         "link": {"type": "video", "value": "v-%s-2000" % net, "target": "_self", "external": False},
         "video": {"id": "v-%s-2000" % net, "title": "Sneak peek", "showtitle": b["video_show"],
                   "episodenumber": "1", "duration": STREAM_MS, "airtime": "{day:-1}", "accesslevel": "0", "type": "sf"},
         "admarker": marker(second)},
        {"id": third, "type": "game", "title": game_title, "text": game_title, "text2": "Play now",
         "alttext": game_title + ": play now", "accesslevel": 0, "overlayEnabled": False,
         "images": images(net, third),
         "link": {"type": "game", "value": game_id, "target": "_self", "external": False},
         "game": {"id": game_id, "title": game_title, "accesslevel": "0", "orientation": "landscape"},
         "admarker": marker(third)},
    ]
    return {"id": "featured-slideshow", "type": "slideshow", "title": "Spotlight",
            "slideshow": {"brand": net, "delay": {"unit": "millisecond", "value": 5000}, "autoplay": True,
                          "slides": {"slide": slides}}}


def main():
    sponsors_path = os.path.join(ROOT, "common", "sponsors.json")
    with open(sponsors_path) as f:
        sponsors = json.load(f)
    for net, b in BRANDS.items():
        with open(os.path.join(ROOT, net, "module", "featured-slideshow.json"), "w") as f:
            json.dump(slideshow(net, b), f, indent=2)
            f.write("\n")
        for offset, name in enumerate(b["sponsors"], start=1):
            slide_id = b["base"] + offset
            key = name.lower().replace(" ", "-")
            sponsors[str(slide_id)] = {"id": "7%d" % slide_id,
                                       "title": name, "type": "sponsor", "renditionId": "31",
                                       "asset": "{base}/media/artwork/sponsor-%s.png" % key}
    with open(sponsors_path, "w") as f:
        json.dump(sponsors, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
