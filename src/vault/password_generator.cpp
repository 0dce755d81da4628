/*
 * Builds a password from the character kinds the user ticked: the ticked kinds give an alphabet,
 * and each character is drawn from it on its own.
 */
#include "vault/password_generator.h"

#include <QRandomGenerator>

#include "platform/seams.h"

namespace pelmora::tools {

QString GeneratorAlphabet(bool upper, bool lower, bool digits) {
    QString alphabet;
    if (upper) alphabet += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (lower) alphabet += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (digits) alphabet += QStringLiteral("0123456789");
    return alphabet;
}

QString GeneratePassword(const QString& alphabet, int length) {
    if (alphabet.isEmpty() || length < 1) return {};
    QString out;
    out.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return out;
}

QString GeneratePasswordFor(bool upper, bool lower, bool digits, int length) {
    const QString alphabet = GeneratorAlphabet(upper, lower, digits);
    // Only an empty alphabet is reported; a length below 1 comes back empty without a message.
    if (alphabet.isEmpty()) {
        platform::prompter().information(
            QStringLiteral("大写字母、小写字母、数字三者必须选择一个！"));
        return {};
    }
    return GeneratePassword(alphabet, length);
}

}  // namespace pelmora::tools
