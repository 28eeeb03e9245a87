/*
 * Compiles a pattern once with PCRE2 and runs it under fixed limits for match steps and
 * backtracking depth. The constructor leaves either compiled code with its match context and data,
 * or an error text and a null code, which isValid tests and match checks first. A match that hits
 * a limit is reported as OverBudget, apart from a plain miss.
 */
#include "BoundedRegex.h"

// Must stand before the include: it maps the pcre2_ names to the 16-bit library, which reads the
// UTF-16 units of a QString directly.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Work units of one match; a line of ordinary text needs a few thousand.
constexpr uint32_t kMatchLimit = 200000;
constexpr uint32_t kDepthLimit = 10000;

} // namespace

struct BoundedRegex::Impl
{
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_match_data *data = nullptr;
};

BoundedRegex::BoundedRegex(const QString &pattern, bool caseInsensitive) : m_impl(std::make_unique<Impl>())
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t options = PCRE2_UTF | (caseInsensitive ? PCRE2_CASELESS : 0);
    m_impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                 &error, &offset, nullptr);
    if (!m_impl->code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, 256);
        m_error = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer))
                  + QStringLiteral(" at offset %1").arg(qulonglong(offset));
        return;
    }
    m_impl->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_impl->context, kMatchLimit);
    pcre2_set_depth_limit(m_impl->context, kDepthLimit);
    m_impl->data = pcre2_match_data_create_from_pattern(m_impl->code, nullptr);
}

BoundedRegex::~BoundedRegex()
{
    // After a failed compile these are null, which the PCRE2 free functions accept.
    pcre2_match_data_free(m_impl->data);
    pcre2_match_context_free(m_impl->context);
    pcre2_code_free(m_impl->code);
}

bool BoundedRegex::isValid() const
{
    return m_impl->code != nullptr;
}

BoundedRegex::Match BoundedRegex::match(const QString &text, int *column) const
{
    if (!isValid())
        return Match::NotFound;
    // The result goes into the one data block of this object, so calls on the same object must not
    // overlap in time.
    const int rc = pcre2_match(m_impl->code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()), 0,
                               0, m_impl->data, m_impl->context);
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        return Match::OverBudget;
    if (rc < 0)
        return Match::NotFound;
    if (column)
        *column = int(pcre2_get_ovector_pointer(m_impl->data)[0]);
    return Match::Found;
}
