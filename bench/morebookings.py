#!/usr/bin/env python3
"""Writes a copy of a data file whose bookings are repeated until there are
at least N, each copy with ids and numbers of its own; for the memory
figures of a house larger than the ten-year fixture.
Usage: morebookings.py <in.json> <out.json> <N>"""
import json
import sys

source, target, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(source, encoding="utf-8") as f:
    data = json.load(f)
bookings = data.get("bookings", [])
next_id = int(data.get("next_id", 1))
copies = list(bookings)
round_ = 1
while bookings and len(copies) < wanted:
    for booking in bookings:
        copy = dict(booking)
        copy["id"] = next_id
        next_id += 1
        if copy.get("booking_number"):
            copy["booking_number"] = "%s-%d" % (copy["booking_number"], round_)
        copies.append(copy)
    round_ += 1
data["bookings"] = copies
data["next_id"] = next_id
with open(target, "w", encoding="utf-8") as f:
    json.dump(data, f, ensure_ascii=False, indent=4, sort_keys=True)
print("%d bookings written to %s" % (len(copies), target))
