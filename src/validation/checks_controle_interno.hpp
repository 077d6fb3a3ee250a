// Checks of the fleet files: the vehicles' odometer and hour-meter readings.
// The record checks take the writer's dataset on the current row, log their
// messages with that row's number and answer true when they logged any.
#pragma once

#include "database/dataset.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields CODIGO_BEM_PAR, PLACA, MODELO, HINICIAL, HFINAL.
bool HodometroHorimetro_MSG(const db::Dataset& cds);

}  // namespace quirana::TMSG
