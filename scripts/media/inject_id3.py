#!/usr/bin/env python3
"""Adds ID3 timed metadata to the transport-stream segments of two HLS parts and writes the playlist.

usage: inject_id3.py <folder with a.m3u8, a*.ts, b.m3u8, b*.ts> <output folder>

Each marker becomes one PES packet (stream id 0xBD, PTS only) on PID 0x102, whose payload is a whole
ID3v2.4 tag with a TXXX frame (the marker's text) and a PRIV frame. The PMT of every segment gains a
metadata_pointer_descriptor and an ES entry of stream_type 0x15 with a metadata_descriptor, the way
HLS timed metadata is carried. A marker's PTS is the part's first video PTS plus its offset, and its
packets go just before the first video PES at or after that PTS. markers.json lists the markers with
their times on the playlist's timeline (part A starts at 0, part B at 4 s).
"""
import json
import os
import re
import struct
import sys

TS = 188
PMT_PID = 0x1000
VIDEO_PID = 0x100
ID3_PID = 0x102

# (part, offset from the part's first video frame in seconds, text)
MARKERS = [
    ("a", 0.50, "0123456789abcdef0123456789abcdef_1_00000001"),
    ("a", 2.50, "0123456789abcdef0123456789abcdef_1_00000002"),
    ("b", 0.50, "fedcba9876543210fedcba9876543210_2_00000003"),
    ("b", 2.00, "fedcba9876543210fedcba9876543210_2_00000004"),
]
PART_START = {"a": 0.0, "b": 4.0}


def crc32_mpeg(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= 0xFFFFFFFF
    return crc


def payload_offset(pkt):
    afc = (pkt[3] >> 4) & 3
    if afc == 2:
        return None
    off = 4
    if afc == 3:
        off += 1 + pkt[4]
    return off if off < TS else None


def pid_of(pkt):
    return ((pkt[1] & 0x1F) << 8) | pkt[2]


def read_pts(b):
    return (((b[0] >> 1) & 7) << 30) | (b[1] << 22) | ((b[2] >> 1) << 15) | (b[3] << 7) | (b[4] >> 1)


def write_pts(pts):
    return bytes([0x21 | ((pts >> 29) & 0x0E), (pts >> 22) & 0xFF, ((pts >> 14) & 0xFE) | 1,
                  (pts >> 7) & 0xFF, ((pts << 1) & 0xFE) | 1])


def video_pts(pkt):
    """PTS of a video PES that starts in this packet, else None."""
    if pid_of(pkt) != VIDEO_PID or not (pkt[1] & 0x40):
        return None
    off = payload_offset(pkt)
    if off is None:
        return None
    pes = pkt[off:]
    if pes[:3] != b"\x00\x00\x01" or not (pes[7] & 0x80):
        return None
    return read_pts(pes[9:14])


METADATA_POINTER = bytes([0x25, 15, 0xFF, 0xFF]) + b"ID3 " + bytes([0xFF]) + b"ID3 " + bytes([0x00, 0x1F])
METADATA_DESC = bytes([0x26, 13, 0xFF, 0xFF]) + b"ID3 " + bytes([0xFF]) + b"ID3 " + bytes([0x00, 0x0F])


def rewrite_pmt(pkt):
    off = payload_offset(pkt)
    if off is None or not (pkt[1] & 0x40):
        return pkt
    start = off + 1 + pkt[off]
    sec = pkt[start:]
    if sec[0] != 0x02:
        return pkt
    length = ((sec[1] & 0x0F) << 8) | sec[2]
    body = bytearray(sec[3:3 + length - 4])  # program_number .. end of ES loop
    if bytes(METADATA_DESC) in body:
        return pkt
    prog = struct.unpack(">H", body[0:2])[0]
    pinfo_len = ((body[7] & 0x0F) << 8) | body[8]
    pointer = METADATA_POINTER + struct.pack(">H", prog)
    new_pinfo = pinfo_len + len(pointer)
    body[7] = (body[7] & 0xF0) | (new_pinfo >> 8)
    body[8] = new_pinfo & 0xFF
    body[9 + pinfo_len:9 + pinfo_len] = pointer
    es = bytes([0x15, 0xE0 | (ID3_PID >> 8), ID3_PID & 0xFF, 0xF0, len(METADATA_DESC)]) + METADATA_DESC
    body += es
    new_len = len(body) + 4
    head = bytes([0x02, 0xB0 | (new_len >> 8), new_len & 0xFF])
    section = head + bytes(body)
    section += struct.pack(">I", crc32_mpeg(section))
    out = bytes(pkt[:start]) + section
    if len(out) > TS:
        sys.exit("PMT does not fit one packet")
    return out + b"\xFF" * (TS - len(out))


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3_tag(text, owner, data):
    txxx = b"\x03" + b"\x00" + text.encode()  # UTF-8, empty description, value
    priv = owner.encode() + b"\x00" + data
    frames = b"TXXX" + syncsafe(len(txxx)) + b"\x00\x00" + txxx
    frames += b"PRIV" + syncsafe(len(priv)) + b"\x00\x00" + priv
    return b"ID3\x04\x00\x00" + syncsafe(len(frames)) + frames


def packetize(pes, cc):
    packets = []
    first = True
    while pes:
        chunk = pes[:184]
        pes = pes[184:]
        stuff = 184 - len(chunk)
        hdr = bytes([0x47, (0x40 if first else 0) | (ID3_PID >> 8), ID3_PID & 0xFF])
        if stuff:
            af = bytes([stuff - 1]) + (bytes([0x00]) + b"\xFF" * (stuff - 2) if stuff > 1 else b"")
            pkt = hdr + bytes([0x30 | cc]) + af + chunk
        else:
            pkt = hdr + bytes([0x10 | cc]) + chunk
        assert len(pkt) == TS
        packets.append(pkt)
        cc = (cc + 1) & 0x0F
        first = False
    return packets, cc


def segments(folder, part):
    text = open(os.path.join(folder, part + ".m3u8")).read()
    return re.findall(r"#EXTINF:([0-9.]+),\s*\n([^\n#]+)", text)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    os.makedirs(dst, exist_ok=True)
    cc = 0
    listed = []
    out_markers = []
    playlist = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:2", "#EXT-X-MEDIA-SEQUENCE:0",
                "#EXT-X-PLAYLIST-TYPE:VOD"]
    for part in ("a", "b"):
        segs = segments(src, part)
        datas = []
        for _, name in segs:
            raw = open(os.path.join(src, name.strip()), "rb").read()
            datas.append([raw[i:i + TS] for i in range(0, len(raw), TS)])
        first_pts = next(p for pk in datas[0] for p in [video_pts(pk)] if p is not None)
        pending = []
        for p, off, text in MARKERS:
            if p == part:
                pending.append((first_pts + round(off * 90000), off, text))
        for i, (dur, name) in enumerate(segs):
            out = []
            for pkt in datas[i]:
                if pid_of(pkt) == PMT_PID:
                    pkt = rewrite_pmt(pkt)
                vp = video_pts(pkt)
                while vp is not None and pending and vp >= pending[0][0]:
                    pts, off, text = pending.pop(0)
                    tag = id3_tag(text, "com.zelvor.fixture", text[-8:].encode())
                    pes = b"\x00\x00\x01\xBD" + struct.pack(">H", 3 + 5 + len(tag)) + b"\x84\x80\x05"
                    pes += write_pts(pts) + tag
                    pkts, cc = packetize(pes, cc)
                    out.extend(pkts)
                    out_markers.append({"time": round(PART_START[part] + off, 3), "value": text})
                out.append(pkt)
            outname = name.strip()
            with open(os.path.join(dst, outname), "wb") as f:
                f.write(b"".join(out))
            if part == "b" and i == 0:
                playlist.append("#EXT-X-DISCONTINUITY")
            playlist.append("#EXTINF:%s," % dur)
            playlist.append(outname)
            listed.append(outname)
        if pending:
            sys.exit("markers past the end of part " + part)
    playlist.append("#EXT-X-ENDLIST")
    with open(os.path.join(dst, "index.m3u8"), "w") as f:
        f.write("\n".join(playlist) + "\n")
    with open(os.path.join(dst, "markers.json"), "w") as f:
        json.dump(out_markers, f, indent=1)


if __name__ == "__main__":
    main()
