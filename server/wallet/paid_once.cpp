/*
 * Builds the keys under which one-time rewards are marked as paid, and fills those markers from
 * ledger rows already written. Each backfill reads the rows of one reason, turns a fitting row
 * into a key and hands it to Record with the row's own player and time; rows whose text does not
 * fit are skipped. Running one again adds nothing, since Record writes nothing for a key already
 * paid.
 */
#include "server/wallet/paid_once.h"

#include "server/db/database.h"

namespace khela::paid_once {

std::string PairKey(std::string_view a, std::string_view b) {
  // Keys hold no control characters, so a newline cannot occur inside either id.
  if (b < a) std::swap(a, b);
  return std::string(a) + "\n" + std::string(b);
}

std::string PhoneDigits(std::string_view phone) {
  std::string out;
  for (char c : phone)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool LooksLikePhone(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')') return false;
  }
  return digit;
}

void BackfillPhoneSignups(DbTxn& txn, std::string_view reason) {
  for (const LedgerRow& row : txn.LedgerWithReason(reason))
    if (LooksLikePhone(row.player))
      txn.paid_once().Record(kPhoneSignup, PhoneDigits(row.player), row.player, row.time_ms);
}

void BackfillReferralPairs(DbTxn& txn, std::string_view reason, std::string_view reference_prefix) {
  for (const LedgerRow& row : txn.LedgerWithReason(reason)) {
    if (row.reference.rfind(reference_prefix, 0) != 0) continue;
    // With prefix "ref:", a row of player b with reference "ref:a" gives the key "a\nb", the same
    // as a's row naming b.
    txn.paid_once().Record(kReferralPair, PairKey(row.player, row.reference.substr(reference_prefix.size())),
                           row.player, row.time_ms);
  }
}

void BackfillReferences(DbTxn& txn, std::string_view kind, std::string_view reason,
                        std::string_view reference_prefix, const std::function<std::string(std::string_view)>& key) {
  for (const LedgerRow& row : txn.LedgerWithReason(reason)) {
    if (row.reference.rfind(reference_prefix, 0) != 0) continue;
    txn.paid_once().Record(kind, key(std::string_view(row.reference).substr(reference_prefix.size())), row.player,
                           row.time_ms);
  }
}

}  // namespace khela::paid_once
