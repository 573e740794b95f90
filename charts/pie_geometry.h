// The angles of the pie charts: radians counterclockwise from 3 o'clock, with the turn
// constants pie files have always been drawn with.
#pragma once

namespace kvchrt {

constexpr double kFullTurn = 6.28318;
constexpr double kQuarterTurn = 1.570795;
constexpr double kThreeQuarterTurn = 4.712385;
constexpr double kOneDegree = 0.017453277777777776;

}  // namespace kvchrt
