#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// The organization's name and logo; extends the window title and heads the report.
class VELMORA_EXPORT BrandingSettings {
public:
    BrandingSettings() = default;
    BrandingSettings(QString organization, std::optional<QByteArray> logoBytes, bool logoDamaged = false) :
        m_organization(std::move(organization)), m_logoBytes(std::move(logoBytes)), m_logoDamaged(logoDamaged)
    {
    }

    const QString &organization() const { return m_organization; }
    const std::optional<QByteArray> &logoBytes() const { return m_logoBytes; }
    // A logo is stored but cannot even be read back as bytes; logoBytes() is then empty.
    bool isLogoDamaged() const { return m_logoDamaged; }

    // "Velmora", or "Velmora - " and the trimmed organization.
    QString title() const;

    // Arguments left empty keep the current value: a logo can be replaced, never removed.
    BrandingSettings copyWith(std::optional<QString> organization, std::optional<QByteArray> logoBytes = {}) const;

    friend bool operator==(const BrandingSettings &, const BrandingSettings &) = default;

private:
    QString m_organization;
    std::optional<QByteArray> m_logoBytes;
    bool m_logoDamaged = false;
};

} // namespace velmora
