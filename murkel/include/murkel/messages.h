// The texts Murkel shows for the results of a transform, shared by the dialog and the command
// line so both directions and both front ends say the same thing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace murkel {

enum class Direction { Encrypt, Decrypt };

struct Message {
    std::string text;
    std::string title;
    bool isError = false;
};

inline constexpr const char* kProgramTitle = "Murkel";
inline constexpr const char* kErrorTitle = "ERROR";
inline constexpr const char* kWarningTitle = "Warning !";

inline constexpr const char* kEncryptedText =
    "File encryption process complete !\nTo decrypt the file, you must use the same key.";
inline constexpr const char* kDecryptedText = "File decryption process complete !";
inline constexpr const char* kSourceNotOpenedText =
    "There was an error while opening\nthe source file !";
inline constexpr const char* kDestinationNotOpenedText =
    "There was an error while opening\nthe destination file !";
inline constexpr const char* kReadFailedText =
    "There was an error while reading\nthe source file !";
inline constexpr const char* kWriteFailedText =
    "There was an error while writing\nthe destination file !";
inline constexpr const char* kKeyMismatchText =
    "The passwords that you have entered do not match !\nRe-enter the passwords and try again.";

inline constexpr const char* kKeyPrompt = "Enter the password ( key ) : ";
inline constexpr const char* kConfirmPrompt = "Confirm password ( key ) : ";

// The longest key the key dialog takes, in characters as its edits count them.
inline constexpr int kMaximumKeyLength = 10;

// What to tell the user after TransformFile returned `result`; nothing for an empty source.
std::optional<Message> MessageForResult(std::int64_t result, Direction direction);

}  // namespace murkel
