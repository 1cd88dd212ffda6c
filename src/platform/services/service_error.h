#pragma once
// Codes of failures the client itself reports (Error::code), apart from the server's
// codes listed in docs/protocol.md. They sit in their own range so they never collide.
namespace khela {

struct ServiceError {
  enum : int {
    Unreachable = 1001,       // the server could not be reached (refused, no route, timed out)
    LinkLost = 1002,          // the link dropped while the operation was in flight
    NotReady = 1003,          // no connection or no database behind the call
    InvalidJson = 1004,       // the text given as raw JSON does not parse
    InvalidArgument = 1005,   // a call made with arguments the client can tell are wrong
    BadResponse = 1006,       // the server's answer did not have the expected shape
    TransactionRetries = 1007,// a transaction lost the compare-and-set too many times in a row
    NotSignedIn = 1008,       // the call needs a signed-in account
    LinkRefused = 1009,       // a link refused before it was up though something may listen:
                              // TLS or handshake refused, a certificate that does not verify, a
                              // plain link to another machine, an address that does not parse
  };
};

}  // namespace khela
