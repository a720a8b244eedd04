#pragma once

// The parts of a PC that the UART driver programs, emulated in software: port
// I/O, the processor's interrupt flag, the interrupt vector table, the master
// 8259 interrupt controller (ports 0x20, 0x21) and four 8250 UARTs at 0x3F8,
// 0x2F8, 0x3E8 and 0x2E8 (COM1 to COM4, IRQ 4, 3, 4, 3).
//
// Each UART's line side is the device of its COM port (ComDevicePath), opened on
// the first access to the UART. The divisor latch and the line control register
// set the device's speed and format, DTR and RTS its modem lines, a byte written
// to the transmit register goes out on the device, and a byte arriving on it
// raises the received-data interrupt. A port whose device cannot be opened has
// no UART: its registers read 0xFF.
//
// Interrupts are asynchronous, as on the PC: the devices raise SIGIO, whose
// handler runs the hooked vector when the interrupt flag is set and the IRQ is
// unmasked. disable() blocks SIGIO; a request that came meanwhile is served by
// enable(). The machine lives as long as the process, like the hardware.
namespace pc {

unsigned char inportb(unsigned port);
void outportb(unsigned port, unsigned char value);
// A 16-bit write: the low byte to port, the high byte to port + 1.
void outport(unsigned port, unsigned short value);

// Interrupt flag off (cli) and on (sti).
void disable();
void enable();

using InterruptHandler = void (*)();
InterruptHandler getvect(int number);
void setvect(int number, InterruptHandler handler);

// --- The emulation itself, beyond what a PC offers.

// Looks at the line devices now, as a SIGIO would, and serves what came in.
void Service();
// errno of the failure of COMn's device (1 to 4): it could not be opened, hung up,
// failed or stopped taking bytes; 0 while it is fine or not opened yet.
int LineError(int com);
// The device of COMn as it was opened, or the one it would open.
const char* LinePath(int com);
// Readable after the line side took in a byte or lost its device; -1 before any
// device was opened. DrainWake empties it.
int WakeFd();
void DrainWake();

// Power-on state: closes the devices, gives SIGIO back, clears the registers and
// the vector table, interrupts on. For tests and for a fresh start.
void Reset();

// Register accesses, recorded while recording is on (also from interrupt context).
enum class Op { In, Out, Out16, Cli, Sti, GetVect, SetVect };
struct Access {
  Op op;
  unsigned port;   // port, or vector number for GetVect/SetVect
  unsigned value;  // value read or written
};
void StartRecording();
void StopRecording();
int RecordedCount();
const Access* Recorded();

}  // namespace pc
