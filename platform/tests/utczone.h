// For tests whose expectations are local dates and times: UTC as the local zone while a
// UtcZone lives, so that they hold on every machine, and moments given by calendar fields.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace platform::test {

class UtcZone {
public:
    UtcZone() {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            saved_ = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone() {
        if (hadOld_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    std::string saved_;
    bool hadOld_ = false;
};

// The moment of that UTC date and time (month and day counted from 1).
inline std::time_t utcMoment(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

} // namespace platform::test
