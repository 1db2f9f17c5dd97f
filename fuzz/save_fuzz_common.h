#pragma once
// Shared by the save-reader fuzz targets: a decoded tree goes through every record reader, and
// whatever reads must write and read back again.
#include <cstdlib>

#include "engine/core/log.h"
#include "game/session/vantor_player_session.h"
#include "lib/save/average_score_table.h"
#include "lib/save/level_state_table.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_file.h"

namespace savefuzz {

inline void Quiet()
{
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetEchoToStderr(false);
    engine::Log::SetEnabled(false);
}

inline void ReadEverything(const spectrel::save::Json& tree)
{
    using namespace spectrel::save;
    try {
        auto file = SaveFile<vantor::session::VantorPlayerSession>::FromTree(tree);
        for (Encoding encoding : {Encoding::Json, Encoding::Bson}) {
            auto again = SaveFile<vantor::session::VantorPlayerSession>::FromTree(Decode(file->ToBytes(encoding), encoding));
            if ((again->SessionData == nullptr) != (file->SessionData == nullptr)) std::abort();
            if (file->SessionData && again->SessionData->Xp != file->SessionData->Xp) std::abort();
            // BSON keeps every text byte (JSON replaces invalid UTF-8; date-times keep milliseconds only).
            if (file->SessionData && encoding == Encoding::Bson &&
                !(again->SessionData->PlayerLevelScores == file->SessionData->PlayerLevelScores &&
                  again->SessionData->OpenedClusters == file->SessionData->OpenedClusters &&
                  again->SessionData->NumResets == file->SessionData->NumResets))
                std::abort();
        }
    } catch (const SaveFormatError&) {
    }
    try {
        auto states = LevelStateTableFromTree(tree);
        if (LevelStateTableFromTree(DecodeBson(LevelStateTableToBytes(states, Encoding::Bson))).size() != states.size())
            std::abort();
    } catch (const SaveFormatError&) {
    }
    try {
        auto scores = AverageScoreTableFromTree(tree);
        // Invalid UTF-8 in ids is replaced in JSON text, so two such ids may become one.
        if (AverageScoreTableFromTree(DecodeJson(AverageScoreTableToBytes(scores))).size() > scores.size()) std::abort();
    } catch (const SaveFormatError&) {
    }
}

} // namespace savefuzz
