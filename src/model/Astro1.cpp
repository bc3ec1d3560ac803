// Sunrise and sunset: the solar model (equation of time, declination, half day arc) and the
// conversion of its result to a clock time with zone, corrections and limits.
#include "model/Astro1.h"

#include <cmath>

#include "model/Convert.h"
#include "model/Settings.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRad = 0.017453292519943295;  // pi / 180
constexpr double kPi = kTwoPi / 2;
constexpr double kRiseAltitude = -0.01454441043328608;  // -50 arc minutes, the centre at rise/set
constexpr int64_t kMsPerMinute = 60000;

// Central-European time: +2 h in summer time, else +1 h. The day of the change counts whole.
int TimeZoneHours(TDateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    const int weekday = DayOfWeek(date);  // 1 Sunday ... 7 Saturday
    const bool summer = (month == 3 && day - weekday > 23) || (month >= 4 && month <= 9) ||
                        (month == 10 && day - weekday < 24);
    return summer ? 2 : 1;
}

// A clock time in hours as whole minutes of the day; 12:00 when it is no valid time of day.
int64_t ClockMinutes(double t) {
    const double whole = Trunc(t);
    int64_t minutes = Round((t - whole) * 60);
    int64_t hours = static_cast<int64_t>(whole);
    if (minutes > 59) {
        minutes = 0;
        ++hours;
    }
    const int64_t total = hours * 60 + minutes;
    if (total < 0 || hours > 23) return 12 * 60;
    return total;
}

// Raises to the earliest and lowers to the latest time; the limits keep whole minutes only.
int64_t ApplyLimits(int64_t minutes, const std::optional<TDateTime>& earliest,
                    const std::optional<TDateTime>& latest) {
    int64_t ms = minutes * kMsPerMinute;
    if (earliest && ms < MilliSecondsOfDay(*earliest)) ms = MilliSecondsOfDay(*earliest);
    if (latest && ms > MilliSecondsOfDay(*latest)) ms = MilliSecondsOfDay(*latest);
    return ms / kMsPerMinute;
}
}  // namespace

double Range2Pi(double x) {
    double r = x - Trunc(x / kTwoPi) * kTwoPi;
    if (r < 0) r += kTwoPi;
    return r;
}

double EclipticObliquity(double T) {
    return (23.43929111 + (-46.815 * T - 0.00059 * T * T + 0.001813 * T * T * T) / 3600) * kPi /
           180;
}

double SunEquation(double T, double& declination) {
    double meanRa = 18.73022947 + 2400.0513369 * T + (2.5862e-5 - 1.72e-9 * T) * T * T;
    const double M = Range2Pi(kTwoPi * (0.993133 + 99.997361 * T));
    const double L =
        Range2Pi(kTwoPi * (0.7859453 + M / kTwoPi +
                           (6893 * std::sin(M) + 72 * std::sin(2 * M) + 6191.2 * T) / 1296000));
    const double e = EclipticObliquity(T);
    double ra = std::atan(std::tan(L) * std::cos(e));
    if (ra < 0) ra += kPi;
    if (L > kPi) ra += kPi;
    ra = ra * 24 / kTwoPi;
    declination = std::asin(std::sin(e) * std::sin(L));
    meanRa = Range2Pi(kTwoPi * meanRa / 24) * 24 / kTwoPi;
    double d = meanRa - ra;
    if (d < -12) d += 24;
    if (d > 12) d -= 24;
    return d * 1.0027379;
}

TDateTime SunTimes(int kind, TDateTime date, const TSunPlace& place) {
    const int zone = TimeZoneHours(date);
    const double T = (Round(date - EncodeDate(2000, 1, 1)) + 1) / 36525.0;
    const double B = place.Latitude * kPi / 180;
    double declination = 0;
    const double E = SunEquation(T, declination);
    const double arc = (std::sin(kRiseAltitude) - std::sin(B) * std::sin(declination)) /
                       (std::cos(B) * std::cos(declination));

    int64_t rise = 12 * 60, set = 12 * 60;
    // Polar day or night: no half day arc; the time stays 12:00 and only the limits act on it.
    if (arc >= -1 && arc <= 1) {
        const double H = 12 * std::acos(arc) / kPi;
        const double shift = place.Longitude / 15;
        rise = ClockMinutes(12 - H - E - shift + zone + place.SunriseCorrection / 60.0);
        set = ClockMinutes(12 + H - E - shift + zone + place.SunsetCorrection / 60.0);
    }
    rise = ApplyLimits(rise, place.EarliestSunrise, place.LatestSunrise);
    set = ApplyLimits(set, place.EarliestSunset, place.LatestSunset);
    return (kind == kSunrise ? rise : set) / 1440.0;
}

std::optional<TDateTime> SunLimitFromText(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    TDateTime t = 0;
    if (!TryStrToTime(text, t)) return std::nullopt;
    return t;
}

TSunPlace SunPlaceFromSettings() {
    TSunPlace place;
    place.Longitude = AstroData.GeoLangDeg;
    place.Latitude = AstroData.GeoBreitDeg;
    place.SunriseCorrection = AstroData.SUNRISEK;
    place.SunsetCorrection = AstroData.SUNSETK;
    place.EarliestSunrise = SunLimitFromText(AstroData.SUNRISEZ1);
    place.LatestSunrise = SunLimitFromText(AstroData.SUNRISEZ2);
    place.EarliestSunset = SunLimitFromText(AstroData.SUNSETZ1);
    place.LatestSunset = SunLimitFromText(AstroData.SUNSETZ2);
    return place;
}

TDateTime SunTimes(int kind, TDateTime date) {
    return SunTimes(kind, date, SunPlaceFromSettings());
}

std::optional<std::pair<double, double>> ReadSunPlace(const QString& longitude,
                                                      const QString& latitude) {
    double lon = 0;
    double lat = 0;
    if (!TryStrToFloatEitherSep(longitude.trimmed(), lon) ||
        !TryStrToFloatEitherSep(latitude.trimmed(), lat))
        return std::nullopt;
    if (!ValidSunPlace(lon, lat)) return std::nullopt;
    return std::make_pair(lon, lat);
}

bool ValidSunPlace(double longitude, double latitude) {
    return std::isfinite(longitude) && std::isfinite(latitude) && std::abs(longitude) <= 180 &&
           std::abs(latitude) <= 90;
}
