#pragma once
// The one exception of the byte streams: a read past the end of the bytes, or a length or
// count in the bytes that cannot be satisfied by what is left. Guarded tails catch only this.
#include <stdexcept>
#include <string>

class DataStreamException : public std::runtime_error {
public:
    explicit DataStreamException(const std::string& what) : std::runtime_error(what) {}
};

// Raised by a writer asked to write a value its layout cannot carry (a text over 65,535
// UTF-8 bytes, a block over 2^31-1 bytes). Nothing is written then.
class DataEncodeException : public std::length_error {
public:
    explicit DataEncodeException(const std::string& what) : std::length_error(what) {}
};
