// A write to one of the library's tables. Left to itself the engine shows
// its own box (a function name and a number) and stays in its error state,
// so that every later call fails unseen while the dialog goes on as if all
// were stored. Here the engine stays quiet, its code comes back, and the
// caller says in the library's words which table was not written and why.
#pragma once

#include <functional>
#include <string>

namespace vx {
struct EngineContext;
}
class CQuorvelTable;

// How many times a store or delete from a dialog tries a record another
// user holds (the lock delay between the tries): a colleague who keeps a
// record is named, not waited for without end.
constexpr int kRecordLockTries = 3;

// Runs write with the engine's box off. The code it ended with: its return,
// or the error the engine noted on the way (the first); 0 when all went
// through. The context's error state is cleared again.
int WriteQuietly(vx::EngineContext* ctx, const std::function<int()>& write);
// Why a write ended with code, in words for the user.
std::string WriteFailureReason(int code);
// The message of a failed write of table: what is a string id whose text
// takes the table's name, its folder and the reason.
std::string WriteFailureText(unsigned what, const CQuorvelTable& table, int code);
void SayWriteFailed(unsigned what, const CQuorvelTable& table, int code);
