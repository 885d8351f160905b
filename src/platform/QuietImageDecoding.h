#pragma once

// While an object of this class lives, the messages that Qt's image readers send on
// this thread are dropped: reading icons out of whatever files the catalogue names,
// broken images are an expected outcome, and the readers would otherwise report each
// one on the user's terminal ("libpng warning: iCCP: known incorrect sRGB profile",
// "qt.svg: <input>:1:1: Start tag expected."). Messages of every other kind, and
// everything on other threads or outside such an object's life, pass as before.
//
// libpng's own errors do not go through Qt's messages at all; PngCheck keeps the data
// that would cause them away from it.
class QuietImageDecoding
{
public:
    QuietImageDecoding();
    ~QuietImageDecoding();
    QuietImageDecoding(const QuietImageDecoding &) = delete;
    QuietImageDecoding &operator=(const QuietImageDecoding &) = delete;
};
