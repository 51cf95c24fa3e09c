#include "platform/replay/track_reader.hpp"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/common/location_check.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skip(Track& t, std::string why) {
    if (t.skipped++ == 0) t.firstProblem = std::move(why);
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

bool validDate(int y, int m, int d) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap);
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

// The text of a point's ele or time child, kept only as long as a value can usefully be.
struct ChildText {
    static constexpr size_t maxBytes = 64;
    bool seen = false;
    std::string text;
    void append(std::string_view s) {
        if (text.size() <= maxBytes) text.append(s.substr(0, maxBytes + 1 - text.size()));
    }
    std::optional<std::string_view> value() const {
        if (!seen || text.size() > maxBytes) return std::nullopt;
        return trimmed(text);
    }
};

// Points are the trkpt and rtept elements, in any namespace, with their position in the lat and
// lon attributes and their first ele and time children. expat reads the XML, so comments, CDATA
// and processing instructions are never taken for points; a document that declares entities is
// refused whole (no entity expansion, no external files).
class GpxReader {
public:
    explicit GpxReader(Track& t) : t_(t), parser_(XML_ParserCreateNS(nullptr, separator)) {
        if (!parser_) return;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, onStart, onEnd);
        XML_SetCharacterDataHandler(parser_, onText);
        XML_SetEntityDeclHandler(parser_, onEntity);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~GpxReader() {
        if (parser_) XML_ParserFree(parser_);
    }
    GpxReader(const GpxReader&) = delete;
    GpxReader& operator=(const GpxReader&) = delete;

    void read(std::string_view text) {
        if (!parser_) return skip(t_, "out of memory for the XML parser");
        // One call over the whole text: expat scans it once (fed in pieces, a long token would
        // be scanned again with each piece).
        if (XML_Parse(parser_, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK) return;
        if (refusal_.empty())
            refusal_ = "not well-formed XML at line " +
                       numbers::integer(std::int64_t(XML_GetCurrentLineNumber(parser_))) + ": " +
                       XML_ErrorString(XML_GetErrorCode(parser_));
        skip(t_, refusal_);
    }

private:
    // Between a namespace and a local name in the names expat reports; no name holds a blank.
    static constexpr XML_Char separator = ' ';
    enum class Child { none, ele, time };

    static std::string_view localName(const XML_Char* name) {
        std::string_view n(name);
        const size_t at = n.rfind(separator);
        return at == std::string_view::npos ? n : n.substr(at + 1);
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<GpxReader*>(self)->start(localName(name), attributes);
    }
    static void onEnd(void* self, const XML_Char*) { static_cast<GpxReader*>(self)->end(); }
    static void onText(void* self, const XML_Char* s, int length) {
        static_cast<GpxReader*>(self)->text(std::string_view(s, size_t(length)));
    }
    static void onEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
        auto* r = static_cast<GpxReader*>(self);
        r->refusal_ = "XML that declares entities (refused, never expanded)";
        XML_StopParser(r->parser_, XML_FALSE);
    }

    void start(std::string_view name, const XML_Char** attributes) {
        ++depth_;
        const bool point = name == "trkpt" || name == "rtept";
        if (point && pointDepth_ > 0) return skip(t_, "point inside a point");
        if (point) {
            pointDepth_ = depth_;
            lat_ = lon_ = std::nullopt;
            ele_ = time_ = ChildText{};
            // Attributes without a prefix have no namespace: their names stand as written.
            for (const XML_Char** a = attributes; a[0]; a += 2) {
                const std::string_view key(a[0]);
                if (key == "lat") lat_ = a[1];
                if (key == "lon") lon_ = a[1];
            }
        } else if (pointDepth_ > 0 && depth_ == pointDepth_ + 1) {
            ChildText* c = name == "ele" ? &ele_ : name == "time" ? &time_ : nullptr;
            if (c && !c->seen) {
                c->seen = true;
                child_ = c;
            }
        }
    }

    void end() {
        if (child_ && depth_ == pointDepth_ + 1) child_ = nullptr;
        if (depth_ == pointDepth_) {
            finishPoint();
            pointDepth_ = 0;
        }
        --depth_;
    }

    void text(std::string_view s) {
        if (child_ && depth_ == pointDepth_ + 1) child_->append(s);
    }

    void finishPoint() {
        if (!lat_ || !lon_) return skip(t_, "point without lat/lon");
        auto lat = signedNumber(trimmed(*lat_)), lon = signedNumber(trimmed(*lon_));
        if (!lat || !lon || !LocationCheck::usable(*lat, *lon))
            return skip(t_, "point without a valid lat/lon");
        TrackPoint p{0, *lat, *lon, 0};
        bool hasAltitude = false;
        if (auto ele = ele_.value()) {
            auto v = signedNumber(*ele);
            if (v && std::fabs(*v) <= 100000) {
                p.altitude = *v;
                hasAltitude = true;
            }
        }
        auto when = time_.value();
        std::optional<double> time = when ? isoTime(*when) : std::nullopt;
        if (time) {
            p.time = *time;
        } else {
            // Undated points, and points whose time is not a real one, play one second apart.
            p.time = t_.points.empty() ? 0 : t_.points.back().time + 1;
        }
        addPoint(t_, p, hasAltitude);
    }

    Track& t_;
    XML_Parser parser_;
    std::string refusal_;
    int depth_ = 0;       // of the innermost open element, the root being 1
    int pointDepth_ = 0;  // of the open point, 0 when none is open
    std::optional<std::string> lat_, lon_;
    ChildText ele_, time_;
    ChildText* child_ = nullptr;  // the child of the open point whose text is being read
};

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
    if (text.size() > maxTrackBytes) {
        skip(t, "file larger than the replay cap");
        return t;
    }
    // Blanks and a byte-order mark before the first tag are no XML, but are harmless.
    const size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string_view::npos) return t;
    GpxReader(t).read(text.substr(start));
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
    auto refuse = [&](const std::string& why) {
        t.unreadable = true;
        skip(t, path + ": " + why);
        return t;
    };
    // Not blocking on open, so a FIFO named by mistake is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
    if (st.st_size > off_t(maxTrackBytes)) return refuse("larger than the replay cap (64 MiB)");
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, size_t(n));
        // It may have grown since fstat.
        if (text.size() > maxTrackBytes) return refuse("larger than the replay cap (64 MiB)");
    }
    return readTrack(text);
}

}  // namespace cruscotto
