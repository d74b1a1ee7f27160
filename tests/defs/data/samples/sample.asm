; Prints a greeting on Linux x86-64 (NASM syntax).
%define SYS_WRITE 1
%define SYS_EXIT  60

section .data
    message db "Hello, world", 10
    length  equ $ - message
    count   dq 0x10

section .bss
    buffer  resb 64

section .text
    global _start

_start:
    mov     rax, SYS_WRITE      ; write(1, message, length)
    mov     rdi, 1
    lea     rsi, [rel message]
    mov     rdx, length
    syscall

.loop:
    dec     qword [count]
    jnz     .loop

    xor     edi, edi            ; status 0
    mov     eax, SYS_EXIT
    syscall
