// The units of measure relation: the court's code typed beside each unit.
#pragma once

#include "registers/ui/maintenance_frame.hpp"

namespace quirana {

class TFrmRelacMedida : public MaintenanceFrame {
  Q_OBJECT
 public:
  explicit TFrmRelacMedida(TDM& dm, QWidget* parent = nullptr);
};

}  // namespace quirana
