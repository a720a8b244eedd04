#pragma once

// The interrupt-driven UART driver: takes over one 8250 UART and its IRQ on the
// master 8259; its interrupt handler fills a 128-byte receive ring and empties a
// 256-byte transmit ring. Plain functions over module-level state, as the rings
// are shared with the interrupt handler.

#include "platform/pc_hardware.h"

// Parity modes, the index into the line control values.
enum { COM_NONE = 0, COM_EVEN = 1, COM_ODD = 2, COM_ZERO = 3, COM_ONE = 4 };

extern "C" {

// Takes over COM n (1 to 4): 0 on success, 1 when n is out of range, 2 when no
// UART answers at its address, 3 when the driver is already installed.
int com_install(int portnum);
// Gives back the UART's modem control and interrupt enable registers, the IRQ's
// mask bit and the vector, as com_install found them.
void com_deinstall();
void com_set_speed(unsigned short baud);
// The divisor of the UART's 115200 baud clock that com_set_speed sets for baud.
unsigned short com_divisor(unsigned short baud);
void com_set_parity(int mode, int stopbits);
void com_raise_dtr();
void com_lower_dtr();
// Queues one byte, waiting while the transmit ring is full.
void com_tx(char c);
void com_tx_string(const char* s);
// The oldest received byte, or -1 when none is waiting or the driver is not installed.
int com_rx();
int com_tx_ready();
int com_tx_empty();
int com_rx_empty();
void com_flush_tx();
void com_flush_rx();
int com_carrier();
// The interrupt handler, entered through the hooked vector.
void com_interrupt_driver();

// Driver state, shared with the interrupt handler.
extern volatile unsigned char com_installed;
extern volatile short tx_chars, rx_chars;
}

// One registered clean-up action, run on a break or at exit while the port is open.
class ExitControl {
 public:
  ExitControl() = default;
  ~ExitControl() { Finish(); }
  ExitControl(const ExitControl&) = delete;
  ExitControl& operator=(const ExitControl&) = delete;

  // Registers the action, replacing any earlier one.
  ExitControl& operator<<(void (*action)()) {
    func = action;
    return *this;
  }
  // Forgets the action without running it.
  void Clean() { func = nullptr; }
  // Runs the action, if any, after writing "Special controls cleaned (k)" to the
  // error stream. Async-signal-safe: a break handler calls it.
  void Finish();

 private:
  volatile short k = 0;
  void (*volatile func)() = nullptr;
};

extern ExitControl EControl;
