#include "core/graph/GraphHosts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

GraphHosts GraphHosts::standard()
{
    return {QUrl(u"https://login.microsoftonline.com"_s), QUrl(u"https://graph.microsoft.com"_s)};
}

} // namespace brevito
