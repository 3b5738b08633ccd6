#pragma once
// Reply to the journey query.
// Layout: flag I32; transferArray (count + blocks); elecInfoArray (count + blocks);
// busProposal (one block). Every part is always present whatever the flag; lists with
// nothing to say have count 0, and a count <= 0 leaves a list empty.
#include "protocol/BusProposalReusult.h"
#include "protocol/ElecInfoObj.h"
#include "protocol/Transfer.h"

#include <QList>
#include <cstdint>

class ZhanZhanSearchResultObj : public ISerializeObject {
public:
    int32_t flag = 0;
    QList<Transfer> transferArray;
    QList<ElecInfoObj> elecInfoArray;
    BusProposalReusult busProposal;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static ZhanZhanSearchResultObj deserialize(const QByteArray& bytes);
};
