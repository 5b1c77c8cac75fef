// A settings record from any 38 bytes: written back it is the same bytes, but for the flags,
// which come back as -1 or 0; applied to an edit box, the box takes each field the record holds
// up to the first it cannot take; and the record the program writes from that box, read and
// applied again, gives the same record, so the settings are stable from one run to the next.

#include "fuzzsupport.h"

#include "core/settingrec.h"
#include "ui/editbox.h"

#include <memory>

namespace {

constexpr qsizetype kFlagOffsets[] = {22, 24, 26, 28};
constexpr qint16 kLargestFontSize = 1638;

QByteArray withFlagsAsWritten(QByteArray bytes)
{
    for (qsizetype offset : kFlagOffsets) {
        const bool on = bytes[offset] != 0 || bytes[offset + 1] != 0;
        bytes[offset] = bytes[offset + 1] = on ? char(0xFF) : char(0);
    }
    return bytes;
}

void boxHoldsRecord(const EditBox &box, const SettingRec &rec)
{
    FUZZ_CHECK(box.FontName() == rec.fontName());
    if (rec.FontSize <= 0 || rec.FontSize > kLargestFontSize)
        return;
    FUZZ_CHECK(box.FontSize() == rec.FontSize);
    FUZZ_CHECK(box.FontBold() == rec.FontBold);
    FUZZ_CHECK(box.FontItalic() == rec.FontItalic);
    FUZZ_CHECK(box.FontUnderline() == rec.FontUnderline);
    FUZZ_CHECK(box.FontStrikethru() == rec.FontStrikethru);
    FUZZ_CHECK(box.ForeColor() == rec.ForeColor);
    FUZZ_CHECK(box.BackColor() == rec.BackColor);
}

// A box of the next start of the program, which reads the record written at this one's end.
std::unique_ptr<EditBox> nextRun(const SettingRec &written)
{
    auto box = std::make_unique<EditBox>(EditBox::Wrap::None);
    SettingRec::fromBytes(written.toBytes()).applyTo(*box);
    return box;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(SettingRec::Size))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), SettingRec::Size);
    const SettingRec rec = SettingRec::fromBytes(bytes);
    FUZZ_CHECK(rec.toBytes() == withFlagsAsWritten(bytes));
    const QString name = rec.fontName();
    FUZZ_CHECK(!name.contains(QChar(0)) && !name.startsWith(u' ') && !name.endsWith(u' '));

    EditBox box(EditBox::Wrap::AtRightEdge);
    rec.applyTo(box);
    boxHoldsRecord(box, rec);

    // A name with bytes that are no character may pair up differently once its NULs are gone
    // and it is written again; from the second run on it is stable all the same.
    SettingRec written = SettingRec::fromBox(box);
    if (hasCp932StandIn(name))
        written = SettingRec::fromBox(*nextRun(written));
    FUZZ_CHECK(SettingRec::fromBox(*nextRun(written)).toBytes() == written.toBytes());
    return 0;
}
