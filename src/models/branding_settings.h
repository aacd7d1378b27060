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
    BrandingSettings(QString organization, std::optional<QByteArray> logoBytes) :
        m_organization(std::move(organization)), m_logoBytes(std::move(logoBytes))
    {
    }

    const QString &organization() const { return m_organization; }
    const std::optional<QByteArray> &logoBytes() const { return m_logoBytes; }

    // "Velmora", or "Velmora - " and the trimmed organization.
    QString title() const;

    // Arguments left empty keep the current value: a logo can be replaced, never removed.
    BrandingSettings copyWith(std::optional<QString> organization, std::optional<QByteArray> logoBytes = {}) const;

    friend bool operator==(const BrandingSettings &, const BrandingSettings &) = default;

private:
    QString m_organization;
    std::optional<QByteArray> m_logoBytes;
};

} // namespace velmora
