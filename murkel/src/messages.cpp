/*
 * Maps the result of TransformFile to the text, title and error flag to show, the same for the
 * dialog and the command line.
 */
#include "murkel/messages.h"

#include "murkel/key_cipher.h"

namespace murkel {

std::optional<Message> MessageForResult(std::int64_t result, Direction direction) {
    // A positive result is a byte count, so it is sorted out before the switch over the failure
    // codes.
    if (result > 0) {
        return Message{direction == Direction::Encrypt ? kEncryptedText : kDecryptedText,
                       kProgramTitle, false};
    }
    switch (result) {
        case kSourceNotOpened:
            return Message{kSourceNotOpenedText, kErrorTitle, true};
        case kDestinationNotOpened:
            return Message{kDestinationNotOpenedText, kErrorTitle, true};
        case kReadFailed:
            return Message{kReadFailedText, kErrorTitle, true};
        case kWriteFailed:
            return Message{kWriteFailedText, kErrorTitle, true};
        default:
            return std::nullopt;  // an empty source: the empty destination says it all
    }
}

}  // namespace murkel
