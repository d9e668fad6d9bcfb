# Checks the property list our writer made (argv[1]) with Python's plistlib, then writes one with
# plistlib (argv[2]) for our reader. Prints "ok" when the values matched.
import datetime
import plistlib
import sys

with open(sys.argv[1], "rb") as f:
    got = plistlib.load(f)
want = {
    "zulu": 1,
    "negative": -42,
    "min": -2**63,
    "max": 2**63 - 1,
    "tenth": 0.1,
    "third": 1 / 3,
    "on": True,
    "off": False,
    "text": "<Grün & €>\r\n",
    "empty": "",
    "bytes": bytes([0, 1, 254, 255]),
    "when": datetime.datetime(2024, 2, 29, 12, 34, 56),
    "list": [1, "two", [], {}],
}
if got != want:
    sys.exit(f"values differ: {got!r}")
if list(got) != list(want):
    sys.exit(f"key order differs: {list(got)}")

out = {
    "b": -7,
    "a": [2**63 - 1, -2**63, 2.5, -0.125, True, False],
    "data": bytes(range(100)),
    "date": datetime.datetime(1999, 12, 31, 23, 59, 59),
    "nested": {"empty": {}, "none": [], "s": "x & y"},
}
with open(sys.argv[2], "wb") as f:
    plistlib.dump(out, f, sort_keys=False)
print("ok")
