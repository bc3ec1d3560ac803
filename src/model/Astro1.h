// Sunrise and sunset at the configured place: a low-precision solar model with the central-European
// time zone and its summer-time rule, the user's correction minutes and earliest/latest limits.
#pragma once

#include <QString>
#include <optional>

#include "model/DateTime.h"

// The place and the user's adjustments, as the sun-time settings hold them.
struct TSunPlace {
    double Longitude = 10.5;    // degrees, east positive
    double Latitude = 51.5;     // degrees, north positive
    int SunriseCorrection = 0;  // minutes added to the computed sunrise
    int SunsetCorrection = 0;   // minutes added to the computed sunset
    // Earliest and latest times of day; absent means no limit.
    std::optional<TDateTime> EarliestSunrise;
    std::optional<TDateTime> LatestSunrise;
    std::optional<TDateTime> EarliestSunset;
    std::optional<TDateTime> LatestSunset;
};

constexpr int kSunrise = 1;  // any other kind asks for sunset

// The angle reduced into 0 <= x < 2*pi.
double Range2Pi(double x);
// Mean obliquity of the ecliptic in radians; T in Julian centuries since 2000.
double EclipticObliquity(double T);
// Equation of time in hours; gives the sun's declination in radians through `declination`.
double SunEquation(double T, double& declination);

// Time of day (fraction of a day, whole minutes) of sunrise (kind 1) or sunset on `date` at
// `place`. Where the sun neither rises nor sets the computed time is 12:00 before the limits.
TDateTime SunTimes(int kind, TDateTime date, const TSunPlace& place);

// The same at the place and with the adjustments of the settings in effect (section "ASTRO").
TDateTime SunTimes(int kind, TDateTime date);
TSunPlace SunPlaceFromSettings();

// A limit text such as "06:30:00"; empty, the blank mask "  :  :  " and anything that does not
// read as a time of day give no limit.
std::optional<TDateTime> SunLimitFromText(const QString& text);

// Whether a place can be on the earth: both numbers finite, |longitude| <= 180 and
// |latitude| <= 90. Every path that sets the coordinates (typed, chosen from the place list,
// read from the settings) takes only such a place.
bool ValidSunPlace(double longitude, double latitude);

// The place typed in the sun-time settings: longitude and latitude read with "." or "," as the
// decimal separator, each within its range (|longitude| <= 180, |latitude| <= 90); nothing when
// either fails, so that a half-typed place is never stored.
std::optional<std::pair<double, double>> ReadSunPlace(const QString& longitude,
                                                      const QString& latitude);
