// The messages between the warm converter and its helper: a message comes
// off the buffer only once it is whole, any bytes of a path pass, and bytes
// that are no message are refused.
#include "office/convert/converter_protocol.h"

#include <gtest/gtest.h>

namespace protocol = parvello::office::converter_protocol;

namespace {

TEST(ConverterProtocolTest, AMessageComesThroughWholeWhateverItsBytes) {
  const protocol::Message sent = {"convert", std::string("/tmp/a\nb\0c.docx", 15), "", "pdf:x:{\"a\":1}"};
  const std::string bytes = protocol::encode_message(sent);
  std::string buffer;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    buffer += bytes[i];
    parvello::Result<std::optional<protocol::Message>> taken = protocol::take_message(buffer);
    ASSERT_TRUE(taken.ok()) << taken.status().message();
    if (i + 1 < bytes.size()) {
      EXPECT_FALSE(*taken) << "a message taken after " << i + 1 << " of " << bytes.size() << " bytes";
    } else {
      ASSERT_TRUE(*taken);
      EXPECT_EQ(**taken, sent);
      EXPECT_TRUE(buffer.empty());
    }
  }
}

TEST(ConverterProtocolTest, TwoMessagesInOneReadComeOneAfterTheOther) {
  std::string buffer = protocol::encode_message({"ready"}) + protocol::encode_message({"done", "writer_pdf_Export"});
  EXPECT_EQ(**protocol::take_message(buffer), protocol::Message{"ready"});
  EXPECT_EQ(**protocol::take_message(buffer), (protocol::Message{"done", "writer_pdf_Export"}));
  EXPECT_FALSE(*protocol::take_message(buffer));
}

TEST(ConverterProtocolTest, BytesThatAreNoMessageAreRefused) {
  const char* const cases[] = {
      "x\n",                 // no count
      "0\n",                 // no fields
      "99\n",                // too many fields
      "1\n-4\nabcd",         // no length
      "1\n99999999\n",       // a field too long
      "123456789012345678",  // a count that never ends
  };
  for (const char* bytes : cases) {
    std::string buffer = bytes;
    EXPECT_FALSE(protocol::take_message(buffer).ok()) << bytes;
  }
}

}  // namespace
