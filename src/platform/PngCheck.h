#pragma once

#include <QByteArrayView>

// A broken PNG is an everyday outcome for an icon: a truncated download, a damaged
// file, a program's resource that was never a valid image. Qt's PNG reader hands such
// data to libpng, which prints "libpng error: ..." straight to the standard error
// stream, where no message handler can keep it from the user's terminal. This check
// finds, before any decoding, the damage that would make libpng fail that way.
namespace PngCheck {

// True when the data is a PNG whose structure libpng reads without an error of its
// own: the signature; every chunk complete, named with letters, at most 8,000,000
// bytes (libpng's limit) and, for the chunks the image needs (IHDR, PLTE, IDAT, IEND),
// with a correct checksum; IHDR first and valid (sizes, bit depth for the colour type,
// methods); a palette image's PLTE (3 to 256 entries) before its IDAT chunks; IDAT
// chunks in one run; no other chunk libpng would have to understand; IEND at the end.
// What remains for libpng is the compressed pixel data itself.
bool isIntact(QByteArrayView data);

} // namespace PngCheck
