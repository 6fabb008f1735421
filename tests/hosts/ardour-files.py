"""The files of the Ardour checks (tests/hosts/ardour-check.sh), with Python's standard library.

  ardour-files.py material DEMO STEREO AUDIO_DIR
      From the renderer's demo phrase (a PCM WAV file): a second of silence, four seconds of the
      phrase and half a second of silence, written as a 32-bit float stereo file for the
      renderer and as the two mono files an Ardour session keeps (AUDIO_DIR/input%L.wav, %R).
      Prints the length in samples.
  ardour-files.py add-region SESSION_FILE LENGTH
      Puts those two files into the session as one region at the start of its track "Track",
      with no fades, and sets the session's range to the region (Ardour's scripting cannot
      import audio).
  ardour-files.py render-quality SESSION_DIR FORMAT CHOICE
      Sets the render quality (0 same as playback, 1 2x, 2 4x) in the plug-in's state that the
      saved session holds, as the plug-in writes it: the attribute renderOversampling of its state's
      root. The VST3's state is the chunk in the session file; the LV2's, the state file in the
      session's plugins folder.
  ardour-files.py null REFERENCE TEST
      Prints how far two float WAV files are from nulling: the energy of their difference
      against the energy of the reference, in dB ("-inf" when they are equal).
"""
import base64
import glob
import math
import os
import re
import struct
import sys

# Ardour 7 keeps times in superclock ticks: 282240000 per second.
SUPERCLOCKS_PER_SAMPLE_AT_48K = 282240000 // 48000
RATE = 48000


def read_wav(path):
    data = open(path, "rb").read()
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"fmt ":
            fmt = data[pos + 8:pos + 8 + size]
        elif chunk == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE:
        tag = struct.unpack("<H", fmt[24:26])[0]
    if tag == 3 and bits == 32:
        samples = struct.unpack("<%df" % (len(body) // 4), body)
    elif tag == 1 and bits == 24:
        samples = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(body), 3)]
    elif tag == 1 and bits == 16:
        samples = [s / 32768.0 for s in struct.unpack("<%dh" % (len(body) // 2), body)]
    else:
        raise SystemExit("%s: unsupported WAV format (tag %d, %d bits)" % (path, tag, bits))
    return channels, rate, [samples[c::channels] for c in range(channels)]


def write_float_wav(path, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    body = struct.pack("<%df" % len(interleaved), *interleaved)
    fmt = struct.pack("<HHIIHH", 3, len(channels), RATE, RATE * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        out.write(b"data" + struct.pack("<I", len(body)) + body)


def material(demo, stereo, audio_dir):
    channels, rate, samples = read_wav(demo)
    if channels != 2 or rate != RATE:
        raise SystemExit("%s: expected a 48 kHz stereo file" % demo)
    lead, tail = [0.0] * RATE, [0.0] * (RATE // 2)
    built = [lead + list(c[:4 * RATE]) + tail for c in samples]
    write_float_wav(stereo, built)
    for side, channel in zip("LR", built):
        write_float_wav("%s/input%%%s.wav" % (audio_dir, side), [channel])
    print(len(built[0]))


def region(region_id, whole_file, length):
    return ('<Region name="input" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="%d" '
            'import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" '
            'valid-transients="0" start="a0" length="a%d@a0" sync-position="a0" ancestral-start="a0" ancestral-length="a0@a0" '
            'stretch="1" shift="1" layering-index="0" tags="" contents="0" envelope-active="0" default-fade-in="0" '
            'default-fade-out="0" fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%d" type="audio" '
            'first-edit="nothing" source-0="90000" source-1="90001" master-source-0="90000" master-source-1="90001" channels="2"/>'
            % (whole_file, length, region_id))


def add_region(session_file, frames):
    length = int(frames) * SUPERCLOCKS_PER_SAMPLE_AT_48K
    xml = open(session_file).read()
    sources = "".join('    <Source name="input%%%s.wav" type="audio" flags="" id="%d" timestamp="0" natural-position="a0" '
                      'captured-for="" channel="0" origin="" gain="1"/>\n' % (side, 90000 + c) for c, side in enumerate("LR"))
    replacements = [
        ("<Sources/>", "<Sources>\n" + sources + "  </Sources>"),
        ("<Regions/>", "<Regions>\n    " + region(90010, 1, length) + "\n  </Regions>"),
        ("<Locations/>", '<Locations>\n    <Location id="90020" name="session" start="a0" end="a%d" flags="IsSessionRange" '
                         'locked="0" timestamp="0" cue="0"/>\n  </Locations>' % length),
    ]
    for old, new in replacements:
        if old not in xml:
            raise SystemExit("%s: no %s to fill" % (session_file, old))
        xml = xml.replace(old, new, 1)
    xml, found = re.subn(r'(<Playlist id="\d+" name="Track" type="audio"[^>]*?)/>',
                         lambda m: m.group(1) + ">\n      " + region(90011, 0, length) + "\n    </Playlist>", xml, count=1)
    if found != 1:
        raise SystemExit("%s: no empty playlist of the track" % session_file)
    open(session_file, "w").write(xml)


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    size, _, digits = text.partition(".")
    bits = sum(JUCE_BASE64.index(c) << (6 * i) for i, c in enumerate(digits))
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def juce_base64_encode(data):
    bits = int.from_bytes(data, "little")
    return "%d.%s" % (len(data), "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6)))


def with_render_quality(block, choice):
    """The processor's state block (magic, size, XML and its terminating zero) with the choice."""
    magic, size = block[:4], struct.unpack("<I", block[4:8])[0]
    xml = block[8:8 + size].decode("utf-8")
    xml, found = re.subn(r"<Parameters ", '<Parameters renderOversampling="%d" ' % int(choice), xml, count=1)
    if found != 1:
        raise SystemExit("the plug-in's state has no Parameters root")
    body = xml.encode("utf-8")
    return magic + struct.pack("<I", len(body)) + body + block[8 + size:]


def vst3_chunk_with_render_quality(chunk, choice):
    """A VST3 preset stream: header with the chunk list's offset, the component's data, the list."""
    data = base64.b64decode(chunk)
    list_offset = struct.unpack("<q", data[40:48])[0]
    entries = struct.unpack("<i", data[list_offset + 4:list_offset + 8])[0]
    chunks = {}
    for k in range(entries):
        entry = data[list_offset + 8 + 20 * k:list_offset + 28 + 20 * k]
        chunks[entry[:4]] = struct.unpack("<qq", entry[4:])
    start, size = chunks[b"Comp"]
    if start != 48 or len(chunks) != 1:
        raise SystemExit("unexpected VST3 state layout: %s" % chunks)
    component = with_render_quality(data[start:start + size], choice)
    rest = data[start + size:list_offset]
    listing = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", start, len(component))
    header = data[:40] + struct.pack("<q", start + len(component) + len(rest))
    return base64.b64encode(header + component + rest + listing).decode("ascii")


def render_quality(session_dir, format, choice):
    if format == "vst3":
        session_file = glob.glob(os.path.join(session_dir, "*.ardour"))[0]
        xml = open(session_file).read()
        xml, found = re.subn(r"<chunk>([^<]*)</chunk>", lambda m: "<chunk>%s</chunk>" % vst3_chunk_with_render_quality(m.group(1), choice), xml)
        if found != 1:
            raise SystemExit("%s: expected one plug-in chunk, found %d" % (session_file, found))
        open(session_file, "w").write(xml)
        return
    states = glob.glob(os.path.join(session_dir, "plugins", "*", "state*", "state.ttl"))
    if len(states) != 1:
        raise SystemExit("%s: expected one LV2 state file, found %d" % (session_dir, len(states)))
    ttl = open(states[0]).read()
    ttl, found = re.subn(r'(:StateString> ")([0-9]+\.[^"]*)(")',
                         lambda m: m.group(1) + juce_base64_encode(with_render_quality(juce_base64_decode(m.group(2)), choice)) + m.group(3), ttl)
    if found != 1:
        raise SystemExit("%s: no state string of the plug-in" % states[0])
    open(states[0], "w").write(ttl)


def null(reference, test):
    ref_channels, _, ref = read_wav(reference)
    test_channels, _, out = read_wav(test)
    if ref_channels != test_channels or len(ref[0]) != len(out[0]):
        raise SystemExit("%s and %s differ in channels or length" % (reference, test))
    energy = sum(x * x for channel in ref for x in channel)
    difference = sum((x - y) ** 2 for a, b in zip(ref, out) for x, y in zip(a, b))
    print("-inf" if difference == 0 else "%.1f" % (10 * math.log10(difference / energy)))


if __name__ == "__main__":
    commands = {"material": material, "add-region": add_region, "render-quality": render_quality, "null": null}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        raise SystemExit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
