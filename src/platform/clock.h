// The local date and time, read once when a run starts.
#ifndef Q7R_PLATFORM_CLOCK_H_
#define Q7R_PLATFORM_CLOCK_H_

namespace q7r {

struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_CLOCK_H_
