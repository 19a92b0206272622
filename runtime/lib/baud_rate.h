// A serial port's speed: any rate the driver accepts, not only the standard ones.
#pragma once

namespace zintra {

// Sets the input and output speed of the terminal open on fd. The standard rates (50 to
// 4000000) are set as their own codes; any other is asked of the kernel as an arbitrary rate,
// which drivers that cannot generate it refuse. False when refused or when baud is not positive.
bool setBaudRate(int fd, int baud);

}  // namespace zintra
