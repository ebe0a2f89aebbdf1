// The messages between the warm converter (warm_converter.h) and its helper
// program, parvello-convert, over the helper's standard input and output.
//
// A message is a short list of text fields (a word, then its arguments),
// written as "<count>\n" and then, for each field, "<length>\n<bytes>", so
// that a path may hold any byte, newlines included.
//
//   helper -> us   ready                       LibreOffice accepts requests
//                  unavailable <reason>        it could not be started
//   us -> helper   convert <input> <output> <target>
//                                              <target> as --convert-to takes it
//   helper -> us   done <filter>               written with that export filter
//                  failed <reason> <said>      LibreOffice refused the document;
//                                              <said> is its own message, if any
//                  stopped <reason>            LibreOffice stopped (crashed);
//                                              the helper ends
//
// Entry points:
//   encode_message(fields)     the bytes of a message
//   take_message(buffer)       the first whole message of `buffer`, taken
//                              off it; nothing while it is incomplete; a
//                              corrupt Status when the bytes are no message
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office::converter_protocol {

using Message = std::vector<std::string>;

inline constexpr char kReady[] = "ready";
inline constexpr char kUnavailable[] = "unavailable";
inline constexpr char kConvert[] = "convert";
inline constexpr char kDone[] = "done";
inline constexpr char kFailed[] = "failed";
inline constexpr char kStopped[] = "stopped";

std::string encode_message(const Message& fields);

Result<std::optional<Message>> take_message(std::string& buffer);

}  // namespace parvello::office::converter_protocol
