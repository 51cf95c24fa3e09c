#include "platform/replay/track_reader.hpp"

#include <cmath>
#include <fstream>
#include <optional>

#include "engine/number_format.hpp"

namespace cruscotto {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skip(Track& t, std::string why) {
    if (t.skipped++ == 0) t.firstProblem = std::move(why);
}

// A number made of digits and at most one point: no sign, blank, group separator or exponent.
std::optional<double> plainNumber(std::string_view s) {
    if (s.empty() || s.size() > 32) return std::nullopt;
    int points = 0;
    for (char c : s) {
        if (c == '.') {
            if (++points > 1) return std::nullopt;
        } else if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    if (s == ".") return std::nullopt;
    return numbers::parseDouble(s);
}

std::optional<double> signedNumber(std::string_view s) {
    bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    auto v = plainNumber(s);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

std::optional<int> fixedDigits(std::string_view s, size_t at, size_t n) {
    if (at + n > s.size()) return std::nullopt;
    for (size_t i = at; i < at + n; ++i)
        if (!isDigit(s[i])) return std::nullopt;
    return numbers::parseInt32(s.substr(at, n));
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool validDate(int y, int m, int d) { return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= 31; }

bool validPosition(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 &&
           std::fabs(lon) <= 180;
}

// Appends a point, or merges it into the last one when it belongs to the same epoch.
void addPoint(Track& t, TrackPoint p, bool hasAltitude) {
    if (!t.points.empty()) {
        TrackPoint& last = t.points.back();
        if (p.time == last.time) {
            last.latitude = p.latitude;
            last.longitude = p.longitude;
            if (hasAltitude) last.altitude = p.altitude;
            return;
        }
        if (p.time < last.time) return skip(t, "time goes backwards");
    }
    if (t.points.size() >= maxTrackPoints) return skip(t, "too many points");
    t.points.push_back(p);
}

// ---- NMEA 0183 ----

// "ddmm.mmmm" or "dddmm.mmmm" with its hemisphere letter.
std::optional<double> nmeaAngle(std::string_view value, std::string_view hemisphere, double limit,
                                char positive, char negative) {
    auto v = plainNumber(value);
    if (!v || hemisphere.size() != 1) return std::nullopt;
    const double degrees = std::floor(*v / 100);
    const double minutes = *v - degrees * 100;
    if (minutes >= 60) return std::nullopt;
    double angle = degrees + minutes / 60;
    if (angle > limit) return std::nullopt;
    if (hemisphere[0] == negative) return -angle;
    if (hemisphere[0] == positive) return angle;
    return std::nullopt;
}

// "hhmmss" with optional fractions, as seconds of the day.
std::optional<double> nmeaTime(std::string_view s) {
    auto h = fixedDigits(s, 0, 2), m = fixedDigits(s, 2, 2), sec = fixedDigits(s, 4, 2);
    if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 60) return std::nullopt;
    double fraction = 0;
    if (s.size() > 6) {
        if (s[6] != '.') return std::nullopt;
        auto f = plainNumber(std::string("0").append(s.substr(6)));
        if (!f) return std::nullopt;
        fraction = *f;
    }
    return *h * 3600.0 + *m * 60.0 + *sec + fraction;
}

// "ddmmyy" as days since 1970; two-digit years are 1980 to 2079, as receivers roll them.
std::optional<long> nmeaDate(std::string_view s) {
    if (s.size() != 6) return std::nullopt;
    auto d = fixedDigits(s, 0, 2), m = fixedDigits(s, 2, 2), y = fixedDigits(s, 4, 2);
    if (!d || !m || !y) return std::nullopt;
    const int year = *y < 80 ? 2000 + *y : 1900 + *y;
    if (!validDate(year, *m, *d)) return std::nullopt;
    return daysFromCivil(year, *m, *d);
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The sentence between "$" and "*", or none when the checksum given does not match.
std::optional<std::string_view> nmeaBody(std::string_view line) {
    if (line.size() < 7 || line.size() > 200 || line[0] != '$') return std::nullopt;
    std::string_view body = line.substr(1);
    const size_t star = body.find('*');
    if (star != std::string_view::npos) {
        std::string_view sum = body.substr(star + 1);
        if (sum.size() != 2 || hexValue(sum[0]) < 0 || hexValue(sum[1]) < 0) return std::nullopt;
        body = body.substr(0, star);
        unsigned x = 0;
        for (char c : body) x ^= static_cast<unsigned char>(c);
        if (x != unsigned(hexValue(sum[0]) * 16 + hexValue(sum[1]))) return std::nullopt;
    }
    return body;
}

std::vector<std::string_view> splitFields(std::string_view s) {
    std::vector<std::string_view> f;
    size_t from = 0;
    for (;;) {
        size_t comma = s.find(',', from);
        f.push_back(s.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) return f;
        from = comma + 1;
    }
}

struct NmeaState {
    std::optional<long> day;  // of the latest dated sentence
    double lastTime = -1;
    double rolledDays = 0;  // midnights crossed by undated sentences
};

void nmeaSentence(Track& t, NmeaState& st, std::string_view line) {
    auto body = nmeaBody(line);
    if (!body) return skip(t, "not a sentence, or a wrong checksum");
    auto f = splitFields(*body);
    if (f[0].size() != 5) return skip(t, "unknown sentence");
    const std::string_view type = f[0].substr(2);
    bool rmc = type == "RMC", gga = type == "GGA";
    if (!rmc && !gga) return;  // other sentences carry nothing we replay
    if ((rmc && f.size() < 10) || (gga && f.size() < 10)) return skip(t, "short sentence");
    if (rmc && f[2] != "A") return;  // receiver has no fix: nothing to replay
    if (gga && (f[6].empty() || f[6] == "0")) return;
    const size_t at = rmc ? 3 : 2;
    auto lat = nmeaAngle(f[at], f[at + 1], 90, 'N', 'S');
    auto lon = nmeaAngle(f[at + 2], f[at + 3], 180, 'E', 'W');
    auto tod = nmeaTime(f[1]);
    if (!lat || !lon || !tod) return skip(t, "bad position or time");
    if (rmc) {
        auto day = nmeaDate(f[9]);
        if (!day) return skip(t, "bad date");
        if (!st.day) {
            // Undated points so far were on this day.
            for (auto& q : t.points) q.time += double(*day) * 86400;
            if (st.lastTime >= 0) st.lastTime += double(*day) * 86400;
        }
        if (st.day != day) st.rolledDays = 0;
        st.day = day;
    }
    double time = (st.day ? double(*st.day) * 86400 : 0) + st.rolledDays * 86400 + *tod;
    // An undated sentence that jumps back by half a day or more has passed midnight.
    if (!rmc && st.lastTime >= 0 && time < st.lastTime - 43200) {
        st.rolledDays += 1;
        time += 86400;
    }
    TrackPoint p{time, *lat, *lon, 0};
    bool hasAltitude = false;
    if (gga && !f[9].empty()) {
        auto alt = signedNumber(f[9]);
        if (!alt || std::fabs(*alt) > 100000) return skip(t, "bad altitude");
        p.altitude = *alt;
        hasAltitude = true;
    }
    st.lastTime = time;
    addPoint(t, p, hasAltitude);
}

// ---- GPX ----

std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    size_t from = 0;
    while ((from = tag.find(name, from)) != std::string_view::npos) {
        const bool starts = from > 0 && (tag[from - 1] == ' ' || tag[from - 1] == '\t' ||
                                         tag[from - 1] == '\n' || tag[from - 1] == '\r');
        size_t at = from + name.size();
        while (at < tag.size() && tag[at] == ' ') ++at;
        if (starts && at < tag.size() && tag[at] == '=') {
            ++at;
            while (at < tag.size() && tag[at] == ' ') ++at;
            if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return std::nullopt;
            const char quote = tag[at];
            const size_t end = tag.find(quote, at + 1);
            if (end == std::string_view::npos) return std::nullopt;
            return tag.substr(at + 1, end - at - 1);
        }
        from = at;
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> element(std::string_view content, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    size_t a = content.find(open);
    if (a == std::string_view::npos) return std::nullopt;
    a += open.size();
    size_t b = content.find(close, a);
    if (b == std::string_view::npos) return std::nullopt;
    return trimmed(content.substr(a, b - a));
}

// ISO 8601 as GPX writes it: 2024-05-01T10:20:30(.5)(Z|+02:00), as seconds since 1970.
std::optional<double> isoTime(std::string_view s) {
    auto y = fixedDigits(s, 0, 4), mo = fixedDigits(s, 5, 2), d = fixedDigits(s, 8, 2);
    auto h = fixedDigits(s, 11, 2), mi = fixedDigits(s, 14, 2), sec = fixedDigits(s, 17, 2);
    if (!y || !mo || !d || !h || !mi || !sec || s[4] != '-' || s[7] != '-' ||
        (s[10] != 'T' && s[10] != ' ') || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    if (!validDate(*y, *mo, *d) || *h > 23 || *mi > 59 || *sec > 60) return std::nullopt;
    double t = double(daysFromCivil(*y, *mo, *d)) * 86400 + *h * 3600.0 + *mi * 60.0 + *sec;
    size_t at = 19;
    if (at < s.size() && s[at] == '.') {
        size_t end = at + 1;
        while (end < s.size() && isDigit(s[end])) ++end;
        auto f = plainNumber(std::string("0").append(s.substr(at, end - at)));
        if (!f) return std::nullopt;
        t += *f;
        at = end;
    }
    if (at == s.size()) return t;
    if (s[at] == 'Z' && at + 1 == s.size()) return t;
    if ((s[at] == '+' || s[at] == '-') && s.size() == at + 6 && s[at + 3] == ':') {
        auto oh = fixedDigits(s, at + 1, 2), om = fixedDigits(s, at + 4, 2);
        if (!oh || !om || *oh > 14 || *om > 59) return std::nullopt;
        const double offset = *oh * 3600.0 + *om * 60.0;
        return s[at] == '+' ? t - offset : t + offset;
    }
    return std::nullopt;
}

void gpxPoint(Track& t, std::string_view tag, std::string_view content) {
    auto latText = attribute(tag, "lat"), lonText = attribute(tag, "lon");
    if (!latText || !lonText) return skip(t, "point without lat/lon");
    auto lat = signedNumber(trimmed(*latText)), lon = signedNumber(trimmed(*lonText));
    if (!lat || !lon || !validPosition(*lat, *lon)) return skip(t, "point without a valid lat/lon");
    TrackPoint p{0, *lat, *lon, 0};
    bool hasAltitude = false;
    if (auto ele = element(content, "ele")) {
        auto v = signedNumber(*ele);
        if (v && std::fabs(*v) <= 100000) {
            p.altitude = *v;
            hasAltitude = true;
        }
    }
    auto when = element(content, "time");
    std::optional<double> time = when ? isoTime(*when) : std::nullopt;
    if (time) {
        p.time = *time;
    } else {
        // Undated points play one second apart.
        p.time = t.points.empty() ? 0 : t.points.back().time + 1;
    }
    addPoint(t, p, hasAltitude);
}

}  // namespace

Track readNmea(std::string_view text) {
    Track t;
    NmeaState st;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(from, end - from));
        if (!line.empty()) nmeaSentence(t, st, line);
        from = end + 1;
    }
    return t;
}

Track readGpx(std::string_view text) {
    Track t;
    size_t from = 0;
    for (;;) {
        const size_t trk = text.find("<trkpt", from), rte = text.find("<rtept", from);
        const size_t at = std::min(trk, rte);
        if (at == std::string_view::npos) break;
        const std::string_view name = at == trk ? "trkpt" : "rtept";
        const size_t tagEnd = text.find('>', at);
        if (tagEnd == std::string_view::npos) {
            skip(t, "unfinished point");
            break;
        }
        std::string_view tag = text.substr(at, tagEnd - at);
        std::string_view content;
        from = tagEnd + 1;
        if (tag.empty() || tag.back() != '/') {
            const std::string close = "</" + std::string(name) + ">";
            const size_t closeAt = text.find(close, from);
            if (closeAt == std::string_view::npos) {
                skip(t, "unfinished point");
                break;
            }
            content = text.substr(from, closeAt - from);
            from = closeAt + close.size();
        }
        gpxPoint(t, tag, content);
    }
    return t;
}

Track readTrack(std::string_view text) {
    if (text.size() > maxTrackBytes) {
        Track t;
        skip(t, "file larger than the replay cap");
        return t;
    }
    const size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start != std::string_view::npos && text[start] == '<') return readGpx(text);
    return readNmea(text);
}

Track readTrackFile(const std::string& path) {
    Track t;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        skip(t, "cannot open " + path);
        return t;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, size_t(in.gcount()));
        if (text.size() > maxTrackBytes) {
            skip(t, path + " is larger than the replay cap");
            return t;
        }
    }
    return readTrack(text);
}

}  // namespace cruscotto
