#!/usr/bin/env python3
"""Compares computed sunrise and sunset times with the python3-astral package.

Input: one line per place and date: latitude longitude YYYY-MM-DD HH:MM HH:MM (central-European
clock time). Prints the largest differences per latitude and exits 1 when one exceeds the error
the program's low-precision model allows there.

The allowance, in minutes, adds up what the model itself gives away:
- about 2 minutes from its mean right-ascension constant, which shifts both times alike;
- half a minute from rounding to whole minutes;
- one day's change of the equation of time (up to half a minute) and of the half day arc,
  because the model takes the sun's position of the following day: the declination moves up to
  0.4 degrees a day, which moves the times by about 1.6 * tan(latitude) minutes, plus the
  model's own error of the declination near the equinoxes.
"""
import datetime
import math
import sys
import zoneinfo

try:
    import astral
except ImportError:
    print("python3-astral is missing (scripts/deps installs it)")
    sys.exit(2)

ZONE = zoneinfo.ZoneInfo("Europe/Berlin")


def allowed_minutes(latitude):
    return 3.5 + 2.5 * math.tan(math.radians(abs(latitude)))


def clock_minutes(moment):
    local = moment.astimezone(ZONE)
    return local.hour * 60 + local.minute + local.second / 60


def main(path):
    sun = astral.Astral()
    worst = {"rise": (0.0, ""), "set": (0.0, "")}
    per_lat = {}
    count = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            lat, lon, day, rise, sets = line.split()
            date = datetime.date.fromisoformat(day)
            ours = {
                "rise": int(rise[:2]) * 60 + int(rise[3:5]),
                "set": int(sets[:2]) * 60 + int(sets[3:5]),
            }
            ref = {
                "rise": clock_minutes(sun.sunrise_utc(date, float(lat), float(lon))),
                "set": clock_minutes(sun.sunset_utc(date, float(lat), float(lon))),
            }
            for kind in ("rise", "set"):
                diff = ours[kind] - ref[kind]
                if abs(diff) > abs(worst[kind][0]):
                    worst[kind] = (diff, f"{lat} {lon} {day}")
                per_lat[lat] = max(per_lat.get(lat, 0.0), abs(diff))
            count += 1
    bad = count == 0
    for lat, d in sorted(per_lat.items(), key=lambda x: float(x[0])):
        limit = allowed_minutes(float(lat))
        flag = "" if d <= limit else "  TOO FAR"
        bad = bad or d > limit
        print(f"  latitude {lat:>5}: largest {d:.2f} min, allowed {limit:.2f}{flag}")
    for kind, (diff, where) in worst.items():
        print(f"sun{kind}: largest difference {diff:+.2f} min at {where}")
    print(f"{count} place-days compared")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
