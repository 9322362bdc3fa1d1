; An NSIS uninstaller for the marlith package that removes the same 53
; entries as marlun, in the same order, for comparing size and speed.
; The installer built from this script only writes that uninstaller next to
; itself and quits:  makensis -DOUTDIR=<dir> marlith.nsi, then run
; <dir>\marlith-nsis-setup.exe once; the uninstaller is <dir>\marlun-nsis.exe.
Unicode false
Name "MARLITH"
OutFile "${OUTDIR}/marlith-nsis-setup.exe"
RequestExecutionLevel user
SilentInstall silent
ShowUninstDetails nevershow

!define PACKAGE_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\marlith"

Function .onInit
  WriteUninstaller "$EXEDIR\marlun-nsis.exe"
  Quit
FunctionEnd

Section
SectionEnd

Section "Uninstall"
  DeleteRegValue HKLM "${PACKAGE_KEY}" "UninstallString"
  DeleteRegValue HKLM "${PACKAGE_KEY}" "DisplayName"
  DeleteRegKey /ifnosubkeys HKLM "${PACKAGE_KEY}"
  Delete "$INSTDIR\doc\README.HTM"
  Delete "$INSTDIR\doc\LICENSE"
  RMDir "$INSTDIR\doc"
  Delete "$INSTDIR\data\snd09.wav"
  Delete "$INSTDIR\data\pic01.rgb"
  Delete "$INSTDIR\data\pic01.rgb"
  Delete "$INSTDIR\data\pic02.rgb"
  Delete "$INSTDIR\data\pic03.rgb"
  Delete "$INSTDIR\data\pic04.rgb"
  Delete "$INSTDIR\data\pic05.rgb"
  Delete "$INSTDIR\data\pic06.rgb"
  Delete "$INSTDIR\data\pic07.rgb"
  Delete "$INSTDIR\data\pic08.rgb"
  Delete "$INSTDIR\data\pic09.rgb"
  Delete "$INSTDIR\data\pic10.rgb"
  Delete "$INSTDIR\data\pic11.rgb"
  Delete "$INSTDIR\data\pic12.rgb"
  Delete "$INSTDIR\data\pic13.rgb"
  Delete "$INSTDIR\data\pic14.rgb"
  Delete "$INSTDIR\data\pic15.rgb"
  Delete "$INSTDIR\data\pic16.rgb"
  Delete "$INSTDIR\data\pic17.rgb"
  Delete "$INSTDIR\data\pic18.rgb"
  Delete "$INSTDIR\data\pic19.rgb"
  Delete "$INSTDIR\data\pic20.rgb"
  Delete "$INSTDIR\data\pic21.rgb"
  Delete "$INSTDIR\data\pic22.rgb"
  Delete "$INSTDIR\data\pic23.rgb"
  Delete "$INSTDIR\data\pic24.rgb"
  Delete "$INSTDIR\data\pic25.rgb"
  Delete "$INSTDIR\data\pic26.rgb"
  Delete "$INSTDIR\data\snd01.wav"
  Delete "$INSTDIR\data\snd02.wav"
  Delete "$INSTDIR\data\snd03.wav"
  Delete "$INSTDIR\data\snd04.wav"
  Delete "$INSTDIR\data\snd05.wav"
  Delete "$INSTDIR\data\snd06.wav"
  Delete "$INSTDIR\data\snd07.wav"
  Delete "$INSTDIR\data\snd08.wav"
  Delete "$INSTDIR\data\snd09.wav"
  Delete "$INSTDIR\data\snd10.wav"
  Delete "$INSTDIR\data\snd11.wav"
  Delete "$INSTDIR\data\snd12.wav"
  Delete "$INSTDIR\data\snd13.wav"
  RMDir "$INSTDIR\data"
  Delete "$DESKTOP\marlith.lnk"
  Delete "$INSTDIR\marlith.exe"
  Delete "$INSTDIR\marlsd.exe"
  Delete "$INSTDIR\marlun.exe"
  RMDir "$INSTDIR"
SectionEnd
