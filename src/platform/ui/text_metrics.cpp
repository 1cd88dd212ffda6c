/*
 * Measures with the installed font function, else by decoded character count: four characters at
 * 40 px give 88.
 */
#include "platform/ui/text_metrics.h"

#include "platform/ui/content_type.h"

namespace khela {

float TextMetrics::Width(std::string_view text, float sizePx, bool bold) const {
  if (text.empty()) return 0;
  if (measure_) return measure_(text, sizePx, bold);
  return static_cast<float>(DecodeUtf8(text).size()) * sizePx * kEstimateEm;
}

}  // namespace khela
