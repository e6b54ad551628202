#pragma once
// How big values are, and how they are shown to a person. Places that show values
// (the grid, the transfer log) show a long value's beginning and its size: laying
// out megabytes of text in one cell or line freezes a window for seconds and tells
// the reader nothing. Places that buffer rows bound their buffers by the bytes
// the rows hold, not only by their count.
#include "db/value.h"
#include <vector>

namespace movaro::db {

using Row = std::vector<Value>;

// Characters of a value the grid and the log show before its size.
constexpr int kPreviewChars = 200;

// Bytes a value keeps in memory (its text is UTF-16); fixed-size kinds count as 16.
qint64 memoryBytes(const Value& v);
qint64 memoryBytes(const Row& row);

// The value as text, cut after `maxChars` characters with "… (N characters)" (or
// "… (N bytes)" for binary) telling the whole size. Short values are whole.
// A long binary value is never decoded whole.
QString previewText(const Value& v, int maxChars = kPreviewChars);

} // namespace movaro::db
