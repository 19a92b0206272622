// runapptime's work: a program started at a local date and time by the user's scheduler.
#pragma once

#include <ctime>
#include <string>

namespace zintra {

struct ScheduleTime {
    int year, month, day, hour, minute, second;
};

// Now with its month, day, hour and minute replaced; the year and the second stay those of now.
ScheduleTime scheduleTimeFrom(const std::tm& now, int month, int day, int hour, int minute);

// "2026-12-24 08:00:13", systemd's calendar form of one moment.
std::string calendarText(const ScheduleTime& time);
// "202612240800.13", the time form of at -t.
std::string atTimeText(const ScheduleTime& time);

// Asks systemd (a transient timer of the user's), else at, to start program at the time. False
// when the time is not a real date, when neither is there, or when the one used refused.
bool scheduleProgram(const std::string& program, const ScheduleTime& time);

}  // namespace zintra
