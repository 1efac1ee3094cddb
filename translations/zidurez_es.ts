<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>AccountApi</name>
    <message>
        <source>Couldn’t complete the request. Try again.</source>
        <translation>No se pudo completar la solicitud. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>We couldn’t confirm the result. Check your connection and try again.</source>
        <translation>No pudimos confirmar el resultado. Revisa tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>An account with this email already exists. Sign in or recover your password on the web.</source>
        <translation>Ya existe una cuenta con este correo. Inicia sesión o recupera tu contraseña desde la web.</translation>
    </message>
    <message>
        <source>Your password must be at least 6 characters.</source>
        <translation>La contraseña debe tener al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>Enter a valid email address.</source>
        <translation>Escribe un correo válido.</translation>
    </message>
    <message>
        <source>Enter your name.</source>
        <translation>Escribe tu nombre.</translation>
    </message>
    <message>
        <source>Zidurez couldn’t complete the request. Try again later.</source>
        <translation>Zidurez no pudo completar la solicitud. Inténtalo más tarde.</translation>
    </message>
</context>
<context>
    <name>AccountDeletion</name>
    <message>
        <source>task</source>
        <translation>tarea</translation>
    </message>
    <message>
        <source>tasks</source>
        <translation>tareas</translation>
    </message>
    <message>
        <source>group</source>
        <translation>grupo</translation>
    </message>
    <message>
        <source>groups</source>
        <translation>grupos</translation>
    </message>
    <message>
        <source>document</source>
        <translation>documento</translation>
    </message>
    <message>
        <source>documents</source>
        <translation>documentos</translation>
    </message>
    <message>
        <source>Signed in as</source>
        <translation>Sesión iniciada como</translation>
    </message>
    <message>
        <source>DELETE ACCOUNT</source>
        <translation>ELIMINAR CUENTA</translation>
    </message>
    <message>
        <source>Permanently delete the account</source>
        <translation>Eliminar la cuenta de forma permanente</translation>
    </message>
    <message>
        <source>If you agree, type </source>
        <translation>Si estás de acuerdo, escribe </translation>
    </message>
    <message>
        <source>Confirmation phrase</source>
        <translation>Frase de confirmación</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Contraseña actual</translation>
    </message>
    <message>
        <source>Your account has a password: we ask for it to confirm it&apos;s you.</source>
        <translation>Tu cuenta tiene contraseña: la pedimos para confirmar que eres tú.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Delete account</source>
        <translation>Eliminar cuenta</translation>
    </message>
    <message>
        <source>Deleting…</source>
        <translation>Eliminando…</translation>
    </message>
    <message>
        <source>Sign in to delete your account.</source>
        <translation>Inicia sesión para eliminar tu cuenta.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Volver</translation>
    </message>
    <message>
        <source>Preparing your account summary…</source>
        <translation>Preparando el resumen de tu cuenta…</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Administrator accounts can&apos;t be deleted from the app. Write to %1.</source>
        <translation>Las cuentas de administrador no se pueden eliminar desde la app. Escribe a %1.</translation>
    </message>
    <message>
        <source>What will be deleted</source>
        <translation>Qué se eliminará</translation>
    </message>
    <message>
        <source>Also: notes, tags, flashcards, reminders, AI memory and assistant connections.</source>
        <translation>Además: notas, etiquetas, tarjetas de estudio, recordatorios, memoria de la IA y conexiones con asistentes.</translation>
    </message>
    <message>
        <source>1 person</source>
        <translation>1 persona</translation>
    </message>
    <message>
        <source>%1 people</source>
        <translation>%1 personas</translation>
    </message>
    <message>
        <source>“%1” · %2</source>
        <translation>«%1» · %2</translation>
    </message>
    <message>
        <source>Shared groups</source>
        <translation>Grupos compartidos</translation>
    </message>
    <message>
        <source>They will also be deleted for their collaborators, including the tasks they added.</source>
        <translation>Se eliminarán también para sus colaboradores, incluidas las tareas que ellos añadieron.</translation>
    </message>
    <message>
        <source>You&apos;ll leave 1 resource shared with you.</source>
        <translation>Saldrás de 1 recurso compartido contigo.</translation>
    </message>
    <message>
        <source>You&apos;ll leave %1 resources shared with you.</source>
        <translation>Saldrás de %1 recursos compartidos contigo.</translation>
    </message>
    <message>
        <source> Their content isn&apos;t deleted; your notes there stay without your profile.</source>
        <translation> Su contenido no se borra; tus notas allí quedan sin tu perfil.</translation>
    </message>
    <message>
        <source>Want to keep something? Copy or download your documents and tasks before you continue: they can&apos;t be recovered afterwards.</source>
        <translation>¿Quieres conservar algo? Copia o descarga tus documentos y tareas antes de continuar: después no se podrán recuperar.</translation>
    </message>
    <message>
        <source>This device will sign out and erase the Zidurez data stored on it.</source>
        <translation>Este dispositivo cerrará la sesión y borrará los datos de Zidurez que tenga guardados.</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Más información</translation>
    </message>
    <message>
        <source>Are you sure you want to delete your account?</source>
        <translation>¿Estás seguro de que quieres eliminar tu cuenta?</translation>
    </message>
    <message>
        <source>Slide to continue</source>
        <translation>Desliza para continuar</translation>
    </message>
    <message>
        <source>Continue deleting the account</source>
        <translation>Continuar con la eliminación de la cuenta</translation>
    </message>
    <message>
        <source>Slide all the way, or press and hold, to continue</source>
        <translation>Desliza hasta el final, o mantén pulsado, para continuar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Your session ended</source>
        <translation>La sesión terminó</translation>
    </message>
    <message>
        <source>Your account was deleted</source>
        <translation>Tu cuenta fue eliminada</translation>
    </message>
    <message>
        <source>Your session ended and we erased the data on this device. If your account still exists, sign in and delete it again.</source>
        <translation>La sesión terminó y borramos los datos de este dispositivo. Si tu cuenta sigue existiendo, inicia sesión y vuelve a eliminarla.</translation>
    </message>
    <message>
        <source>We signed you out and erased the Zidurez data on this device. Thanks for using Zidurez.</source>
        <translation>Cerramos la sesión y borramos los datos de Zidurez de este dispositivo. Gracias por haber usado Zidurez.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>AccountMenu</name>
    <message>
        <source>Your account</source>
        <translation>Tu cuenta</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>Exit demo</source>
        <translation>Salir de la demo</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Close account menu</source>
        <translation>Cerrar menú de cuenta</translation>
    </message>
</context>
<context>
    <name>AccountSettings</name>
    <message>
        <source>Terms of Service</source>
        <translation>Condiciones del servicio</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>We couldn’t open the browser. We copied the link: </source>
        <translation>No pudimos abrir el navegador. Copiamos el enlace: </translation>
    </message>
    <message>
        <source>By continuing you agree to the %1 and the %2.</source>
        <extracomment>%1 is the link &quot;Terms of Service&quot;, %2 the link &quot;Privacy Policy&quot;.</extracomment>
        <translation>Al continuar aceptas las %1 y la %2.</translation>
    </message>
    <message>
        <source>Delete account</source>
        <translation>Eliminar cuenta</translation>
    </message>
    <message>
        <source>Deletes your account and everything you own. This can&apos;t be undone.</source>
        <translation>Borra tu cuenta y todo lo que te pertenece. No se puede deshacer.</translation>
    </message>
    <message>
        <source>The demo account can&apos;t be deleted.</source>
        <translation>La cuenta de demostración no se puede eliminar.</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Legal information</source>
        <translation>Información legal</translation>
    </message>
    <message>
        <source>How we handle your data, and the terms of use for Zidurez.</source>
        <translation>Cómo tratamos tus datos y las condiciones de uso de Zidurez.</translation>
    </message>
    <message>
        <source>Demo account</source>
        <translation>Cuenta de demostración</translation>
    </message>
    <message>
        <source>Active session</source>
        <translation>Sesión activa</translation>
    </message>
</context>
<context>
    <name>AccountWidgets</name>
    <message>
        <source>Show password</source>
        <translation>Mostrar contraseña</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Ocultar contraseña</translation>
    </message>
</context>
<context>
    <name>AdvancedPermissions</name>
    <message>
        <source>Group with advanced permissions</source>
        <translation>Grupo con permisos avanzados</translation>
    </message>
    <message>
        <source>Advanced permissions</source>
        <translation>Permisos avanzados</translation>
    </message>
    <message>
        <source>Custom roles, each collaborator sees only what is assigned to them, and states per role.</source>
        <translation>Roles propios, que cada colaborador vea solo lo que tiene asignado y estados por rol.</translation>
    </message>
    <message>
        <source>Only the group owner can turn on advanced permissions.</source>
        <translation>Solo el dueño del grupo puede prender los permisos avanzados.</translation>
    </message>
</context>
<context>
    <name>AiSignalsFab</name>
    <message>
        <source>Close AI alerts</source>
        <translation>Cerrar avisos de IA</translation>
    </message>
    <message>
        <source>AI assistant</source>
        <translation>Asistente de IA</translation>
    </message>
    <message>
        <source>AI alerts</source>
        <translation>Avisos de IA</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>AI alerts: </source>
        <translation>Avisos de IA: </translation>
    </message>
    <message>
        <source>. Open list</source>
        <translation>. Abrir lista</translation>
    </message>
</context>
<context>
    <name>AppLocalizations</name>
    <message>
        <source>%1 in progress</source>
        <translation>%1 en progreso</translation>
    </message>
    <message>
        <source>TODAY · %1, %2</source>
        <translation>HOY · %1, %2</translation>
    </message>
    <message>
        <source>, today</source>
        <translation>, hoy</translation>
    </message>
    <message>
        <source>%1 · overdue or due in the next %2</source>
        <translation>%1 · vencidas o en los próximos %2</translation>
    </message>
    <message>
        <source>a document</source>
        <translation>un documento</translation>
    </message>
    <message>
        <source>a task</source>
        <translation>una tarea</translation>
    </message>
    <message>
        <source>no access</source>
        <translation>sin acceso</translation>
    </message>
    <message>
        <source>it no longer exists</source>
        <translation>ya no existe</translation>
    </message>
    <message>
        <source>Change to %1 was removed: %2.</source>
        <translation>Cambio en %1 retirado: %2.</translation>
    </message>
    <message>
        <source>To review: %1 %2</source>
        <translation>%1 de %2 por revisar</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nueva</translation>
    </message>
    <message>
        <source>now</source>
        <translation>ahora</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>hace %1 min</translation>
    </message>
    <message>
        <source>%1 d ago</source>
        <translation>hace %1 d</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>hace %1 h</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>Shared with me · %1</source>
        <translation>Compartido conmigo · %1</translation>
    </message>
    <message>
        <source>With me · %1</source>
        <translation>Conmigo · %1</translation>
    </message>
    <message>
        <source>Shared by me · %1</source>
        <translation>Compartido por mí · %1</translation>
    </message>
    <message>
        <source>By me · %1</source>
        <translation>Por mí · %1</translation>
    </message>
    <message>
        <source>Invitations · %1</source>
        <translation>Invitaciones · %1</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>%1 invited you · %2</source>
        <translation>%1 te invita · %2</translation>
    </message>
    <message>
        <source>Your role: %1</source>
        <translation>Tu rol: %1</translation>
    </message>
    <message>
        <source>Role: %1</source>
        <translation>Rol: %1</translation>
    </message>
    <message>
        <source> · pending</source>
        <translation> · pendiente</translation>
    </message>
    <message>
        <source> · declined</source>
        <translation> · rechazó</translation>
    </message>
</context>
<context>
    <name>AppLocalizationsOne</name>
    <message>
        <source>%1 task</source>
        <translation>%1 tarea</translation>
    </message>
    <message>
        <source>reverted</source>
        <translation>revertida</translation>
    </message>
    <message>
        <source>moved to trash</source>
        <translation>enviada a la papelera</translation>
    </message>
    <message>
        <source>moved</source>
        <translation>movida</translation>
    </message>
    <message>
        <source>duplicated</source>
        <translation>duplicada</translation>
    </message>
    <message>
        <source>reopened</source>
        <translation>reabierta</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>completada</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>actualizada</translation>
    </message>
    <message>
        <source>%1 overdue</source>
        <translation>%1 vencida</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>%1 completada</translation>
    </message>
    <message>
        <source>%1 pending</source>
        <translation>%1 pendiente</translation>
    </message>
    <message>
        <source>day</source>
        <translation>1 día</translation>
    </message>
    <message>
        <source>%1 card</source>
        <translation>%1 tarjeta</translation>
    </message>
    <message>
        <source>%1 due</source>
        <translation>%1 pendiente</translation>
    </message>
    <message>
        <source>%1 moved</source>
        <translation>%1 movida</translation>
    </message>
    <message>
        <source>%1 couldn’t be moved</source>
        <translation>%1 no se pudo mover</translation>
    </message>
    <message>
        <source>%1 person</source>
        <translation>%1 persona</translation>
    </message>
    <message>
        <source>%1 credit</source>
        <translation>%1 crédito</translation>
    </message>
    <message>
        <source>%1 closure</source>
        <translation>%1 cierre</translation>
    </message>
    <message>
        <source>%1 completed task</source>
        <translation>%1 tarea completada</translation>
    </message>
    <message>
        <source>%1 archived group</source>
        <translation>%1 grupo archivado</translation>
    </message>
    <message>
        <source>Unassigned · %1 closure</source>
        <translation>Sin responsable · %1 cierre</translation>
    </message>
</context>
<context>
    <name>AppLocalizationsOther</name>
    <message>
        <source>%1 tasks</source>
        <translation>%1 tareas</translation>
    </message>
    <message>
        <source>reverted</source>
        <translation>revertidas</translation>
    </message>
    <message>
        <source>moved to trash</source>
        <translation>enviadas a la papelera</translation>
    </message>
    <message>
        <source>moved</source>
        <translation>movidas</translation>
    </message>
    <message>
        <source>duplicated</source>
        <translation>duplicadas</translation>
    </message>
    <message>
        <source>reopened</source>
        <translation>reabiertas</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>completadas</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>actualizadas</translation>
    </message>
    <message>
        <source>%1 overdue</source>
        <translation>%1 vencidas</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>%1 completadas</translation>
    </message>
    <message>
        <source>%1 pending</source>
        <translation>%1 pendientes</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 días</translation>
    </message>
    <message>
        <source>%1 cards</source>
        <translation>%1 tarjetas</translation>
    </message>
    <message>
        <source>%1 due</source>
        <translation>%1 pendientes</translation>
    </message>
    <message>
        <source>%1 moved</source>
        <translation>%1 movidas</translation>
    </message>
    <message>
        <source>%1 couldn’t be moved</source>
        <translation>%1 no se pudieron mover</translation>
    </message>
    <message>
        <source>%1 people</source>
        <translation>%1 personas</translation>
    </message>
    <message>
        <source>%1 credits</source>
        <translation>%1 créditos</translation>
    </message>
    <message>
        <source>%1 closures</source>
        <translation>%1 cierres</translation>
    </message>
    <message>
        <source>%1 completed tasks</source>
        <translation>%1 tareas completadas</translation>
    </message>
    <message>
        <source>%1 archived groups</source>
        <translation>%1 grupos archivados</translation>
    </message>
    <message>
        <source>Unassigned · %1 closures</source>
        <translation>Sin responsable · %1 cierres</translation>
    </message>
</context>
<context>
    <name>AppLocalizationsStructure</name>
    <message>
        <source>Addition to</source>
        <translation>Adición</translation>
    </message>
    <message>
        <source>Removal from</source>
        <translation>Retiro</translation>
    </message>
    <message>
        <source>Reorder of</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Clearing of</source>
        <translation>Limpieza</translation>
    </message>
    <message>
        <source>Status change for</source>
        <translation>Cambio de estado</translation>
    </message>
    <message>
        <source>Deletion of</source>
        <translation>Eliminación</translation>
    </message>
    <message>
        <source>Creation of</source>
        <translation>Creación</translation>
    </message>
    <message>
        <source>Change to</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>your Flow</source>
        <translation>flujo de trabajo</translation>
    </message>
    <message>
        <source>a group</source>
        <translation>grupo</translation>
    </message>
    <message>
        <source>a sprint</source>
        <translation>sprint</translation>
    </message>
    <message>
        <source>a document</source>
        <translation>documento</translation>
    </message>
    <message>
        <source>cards</source>
        <translation>tarjetas</translation>
    </message>
</context>
<context>
    <name>AppRoot</name>
    <message>
        <source>Back to start</source>
        <translation>Volver al inicio</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
</context>
<context>
    <name>AppUpdateController</name>
    <message>
        <source>Ask your administrator for the update.</source>
        <translation>Pídele la actualización a tu administrador.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the link. Open it from %1.</source>
        <translation>No se pudo abrir el enlace. Ábrelo desde %1.</translation>
    </message>
</context>
<context>
    <name>AppUpdateView</name>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>New version %1 available</source>
        <translation>Nueva versión %1 disponible</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>Update Zidurez to continue</source>
        <translation>Actualiza Zidurez para continuar</translation>
    </message>
    <message>
        <source>This version (%1) is no longer supported. Install version %2 to keep using the app; your data is kept.</source>
        <translation>Esta versión (%1) ya no es compatible. Instala la versión %2 para seguir usando la app; tus datos se conservan.</translation>
    </message>
</context>
<context>
    <name>AppleAuthorizer</name>
    <message>
        <source>Apple didn’t return a valid credential.</source>
        <translation>Apple no devolvió una credencial válida.</translation>
    </message>
    <message>
        <source>Apple couldn’t complete sign-in. Try again.</source>
        <translation>Apple no pudo completar el acceso. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Sign in with Apple isn&apos;t available on this device.</source>
        <translation>Iniciar sesión con Apple no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Couldn’t open Sign in with Apple.</source>
        <translation>No se pudo abrir Iniciar sesión con Apple.</translation>
    </message>
</context>
<context>
    <name>ArchiveScreen</name>
    <message>
        <source>Completed</source>
        <translation>Completados</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausados</translation>
    </message>
    <message>
        <source>Postponed</source>
        <translation>Pospuestos</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelados</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Tasks (%1)</source>
        <translation>Tareas (%1)</translation>
    </message>
    <message>
        <source>Groups (%1)</source>
        <translation>Grupos (%1)</translation>
    </message>
    <message>
        <source>Search completed tasks...</source>
        <translation>Buscar tarea completada...</translation>
    </message>
    <message>
        <source>Search archived groups...</source>
        <translation>Buscar grupo archivado...</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
    <message>
        <source>All reasons</source>
        <translation>Todos los motivos</translation>
    </message>
    <message>
        <source>Open </source>
        <translation>Abrir </translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítica</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>%1/%2 subtasks</source>
        <translation>%1/%2 subtareas</translation>
    </message>
    <message>
        <source>Reopen</source>
        <translation>Reabrir</translation>
    </message>
    <message>
        <source>1 task</source>
        <translation>1 tarea</translation>
    </message>
    <message>
        <source>%1 tasks</source>
        <translation>%1 tareas</translation>
    </message>
    <message>
        <source>From </source>
        <translation>De </translation>
    </message>
    <message>
        <source>Archived on </source>
        <translation>Archivado el </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Unarchive</source>
        <translation>Desarchivar</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>1 completed task</source>
        <translation>1 tarea completada</translation>
    </message>
    <message>
        <source>%1 completed tasks</source>
        <translation>%1 tareas completadas</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 grupo</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 grupos</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Nothing matches your search or filter.</source>
        <translation>Nada coincide con la búsqueda o el filtro.</translation>
    </message>
    <message>
        <source>No completed tasks</source>
        <translation>No hay tareas completadas</translation>
    </message>
    <message>
        <source>Tasks you complete will show up here, by day.</source>
        <translation>Cuando completes tareas las verás aquí, por día.</translation>
    </message>
    <message>
        <source>No archived groups</source>
        <translation>No hay grupos archivados</translation>
    </message>
    <message>
        <source>Archive a group from its menu on the Canvas to keep it here.</source>
        <translation>Archiva un grupo desde su menú en el canvas para conservarlo aquí.</translation>
    </message>
    <message>
        <source>Task reopened</source>
        <translation>Tarea reabierta</translation>
    </message>
    <message>
        <source>Couldn&apos;t reopen the task</source>
        <translation>No se pudo reabrir la tarea</translation>
    </message>
    <message>
        <source>Group unarchived</source>
        <translation>Grupo desarchivado</translation>
    </message>
    <message>
        <source>Couldn&apos;t unarchive the group</source>
        <translation>No se pudo desarchivar el grupo</translation>
    </message>
</context>
<context>
    <name>BlockersScreen</name>
    <message>
        <source>1 task</source>
        <translation>1 tarea</translation>
    </message>
    <message>
        <source>%1 tasks</source>
        <translation>%1 tareas</translation>
    </message>
    <message>
        <source>Overdue · </source>
        <translation>Vencida · </translation>
    </message>
    <message>
        <source>%1/%2 subtasks</source>
        <translation>%1/%2 subtareas</translation>
    </message>
    <message>
        <source>Unblock</source>
        <translation>Quitar bloqueo</translation>
    </message>
    <message>
        <source>Blockers</source>
        <translation>Bloqueos</translation>
    </message>
    <message>
        <source>Search task or reason...</source>
        <translation>Buscar tarea o motivo...</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Limpiar filtros</translation>
    </message>
    <message>
        <source>Tip: open a task to review its blocker. Only tasks you have access to are shown.</source>
        <translation>Consejo: abre una tarea para revisar su bloqueo. Solo se muestran tareas a las que tienes acceso.</translation>
    </message>
    <message>
        <source>1 blocked task</source>
        <translation>1 tarea bloqueada</translation>
    </message>
    <message>
        <source>%1 blocked tasks</source>
        <translation>%1 tareas bloqueadas</translation>
    </message>
    <message>
        <source>%1 of %2 blocked task</source>
        <translation>%1 de %2 tarea bloqueada</translation>
    </message>
    <message>
        <source>%1 of %2 blocked tasks</source>
        <translation>%1 de %2 tareas bloqueadas</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>All sprints</source>
        <translation>Todos los sprints</translation>
    </message>
    <message>
        <source>All assignees</source>
        <translation>Todos los responsables</translation>
    </message>
    <message>
        <source>For me</source>
        <translation>Para mí</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Sin responsable</translation>
    </message>
    <message>
        <source>All dates</source>
        <translation>Todas las fechas</translation>
    </message>
    <message>
        <source>Upcoming</source>
        <translation>Fecha pendiente</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Vencidas</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>No blockers</source>
        <translation>Sin bloqueos</translation>
    </message>
    <message>
        <source>Nothing matches</source>
        <translation>Nada coincide</translation>
    </message>
    <message>
        <source>When you mark a task as blocking, it will show up here.</source>
        <translation>Cuando marques una tarea como bloqueante aparecerá aquí.</translation>
    </message>
    <message>
        <source>No blocked tasks match these filters.</source>
        <translation>No hay tareas bloqueadas con estos filtros.</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove the blocker.</source>
        <translation>No se pudo quitar el bloqueo.</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Blocker removed: </source>
        <translation>Bloqueo quitado: </translation>
    </message>
</context>
<context>
    <name>BlockersSections</name>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
</context>
<context>
    <name>BuildVersionLine</name>
    <message>
        <source>Version %1 (%2)</source>
        <translation>Versión %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
</context>
<context>
    <name>CalendarAgenda</name>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
</context>
<context>
    <name>CalendarScreen</name>
    <message>
        <source> selected</source>
        <translation> seleccionados</translation>
    </message>
    <message>
        <source>Close menu</source>
        <translation>Cerrar menú</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Search tasks...</source>
        <translation>Buscar tareas...</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>Search groups...</source>
        <translation>Buscar grupo...</translation>
    </message>
    <message>
        <source>All assignees</source>
        <translation>Todos los responsables</translation>
    </message>
    <message>
        <source>Name or email…</source>
        <translation>Nombre o correo…</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Vencida</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Sin responsable</translation>
    </message>
    <message>
        <source>Other people (not me)</source>
        <translation>Otras personas (no yo)</translation>
    </message>
    <message>
        <source>Assigned to others, not including you</source>
        <translation>Asignadas a otros, sin incluirte</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Planning</source>
        <translation>Planificación</translation>
    </message>
    <message>
        <source>Organize your deliverables and see what&apos;s coming up.</source>
        <translation>Organiza tus entregables y encuentra lo que viene.</translation>
    </message>
    <message>
        <source>For me</source>
        <translation>Para mí</translation>
    </message>
    <message>
        <source>Everyone</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the view.</source>
        <translation>No se pudo guardar la vista.</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Tú</translation>
    </message>
    <message>
        <source>Assignee</source>
        <translation>Responsable</translation>
    </message>
    <message>
        <source>Connect to the internet to schedule tasks.</source>
        <translation>Conéctate a internet para programar tareas.</translation>
    </message>
    <message>
        <source>Showing only some of the available tasks.</source>
        <translation>Se muestra una parte de las tareas disponibles.</translation>
    </message>
    <message>
        <source>1 new note of %1</source>
        <translation>1 nota nueva de %1</translation>
    </message>
    <message>
        <source>%1 new notes of %2</source>
        <translation>%1 notas nuevas de %2</translation>
    </message>
    <message>
        <source>Drag %1</source>
        <translation>Arrastrar %1</translation>
    </message>
    <message>
        <source>+%1 more</source>
        <translation>+%1 más</translation>
    </message>
    <message>
        <source>1 task</source>
        <translation>1 tarea</translation>
    </message>
    <message>
        <source>%1 tasks</source>
        <translation>%1 tareas</translation>
    </message>
    <message>
        <source>DAY AGENDA</source>
        <translation>AGENDA DEL DÍA</translation>
    </message>
    <message>
        <source>1 task scheduled</source>
        <translation>1 tarea programada</translation>
    </message>
    <message>
        <source>%1 tasks scheduled</source>
        <translation>%1 tareas programadas</translation>
    </message>
    <message>
        <source>No tasks for this day.</source>
        <translation>No hay tareas para este día.</translation>
    </message>
    <message>
        <source> · Overdue</source>
        <translation> · Vencida</translation>
    </message>
    <message>
        <source>, overdue</source>
        <translation>, vencida</translation>
    </message>
    <message>
        <source>Schedule %1</source>
        <translation>Programar %1</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Plegar</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Desplegar</translation>
    </message>
    <message>
        <source> tasks for </source>
        <translation> tareas de </translation>
    </message>
    <message>
        <source>No due date</source>
        <translation>Sin fecha de vencimiento</translation>
    </message>
    <message>
        <source>LIST VIEW</source>
        <translation>VISTA DE LISTA</translation>
    </message>
    <message>
        <source>Task agenda</source>
        <translation>Agenda de tareas</translation>
    </message>
    <message>
        <source>1 task in this selection</source>
        <translation>1 tarea en esta selección</translation>
    </message>
    <message>
        <source>%1 tasks in this selection</source>
        <translation>%1 tareas en esta selección</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>No tasks in this selection.</source>
        <translation>No hay tareas para esta selección.</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Semana</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Previous week</source>
        <translation>Semana anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>Semana siguiente</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>All together</source>
        <translation>Todas juntas</translation>
    </message>
    <message>
        <source>By assignee</source>
        <translation>Por responsable</translation>
    </message>
    <message>
        <source>There are too many Google events in this period; showing the first ones.</source>
        <translation>Hay demasiados eventos de Google en este periodo; se muestran los primeros.</translation>
    </message>
</context>
<context>
    <name>Canvas</name>
    <message>
        <source>Create Task Group</source>
        <translation>Crear Grupo de Tareas</translation>
    </message>
    <message>
        <source>Organize your tasks by creating a new group</source>
        <translation>Organiza tus tareas creando un nuevo grupo</translation>
    </message>
    <message>
        <source>New Task Group</source>
        <translation>Nuevo Grupo de Tareas</translation>
    </message>
    <message>
        <source>Group name</source>
        <translation>Nombre del grupo</translation>
    </message>
    <message>
        <source>Shared with me</source>
        <translation>Compartidos conmigo</translation>
    </message>
    <message>
        <source>Other people&apos;s groups. Position is read-only.</source>
        <translation>Grupos de otras personas. Solo lectura de posición.</translation>
    </message>
</context>
<context>
    <name>CanvasCard</name>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueada</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>another user</source>
        <translation>otro usuario</translation>
    </message>
    <message>
        <source>Delete group</source>
        <translation>Eliminar grupo</translation>
    </message>
    <message>
        <source>Couldn’t delete the group.</source>
        <translation>No se pudo eliminar el grupo.</translation>
    </message>
    <message>
        <source>Couldn’t verify the group creation.</source>
        <translation>No se pudo revisar la creación del grupo.</translation>
    </message>
    <message>
        <source>Review the group’s changes before continuing.</source>
        <translation>Revisa los cambios del grupo antes de continuar.</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>Nuevo Grupo</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Couldn’t create the group.</source>
        <translation>No se pudo crear el grupo.</translation>
    </message>
    <message>
        <source>active</source>
        <comment>one</comment>
        <translation>activa</translation>
    </message>
    <message>
        <source>active</source>
        <comment>many</comment>
        <translation>activas</translation>
    </message>
    <message>
        <source>completed</source>
        <comment>one</comment>
        <translation>completada</translation>
    </message>
    <message>
        <source>completed</source>
        <comment>many</comment>
        <translation>completadas</translation>
    </message>
    <message>
        <source>blocked</source>
        <comment>one</comment>
        <translation>bloqueada</translation>
    </message>
    <message>
        <source>blocked</source>
        <comment>many</comment>
        <translation>bloqueadas</translation>
    </message>
    <message>
        <source>Group progress</source>
        <translation>Avance del grupo</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>Estado: </translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Create to the right</source>
        <translation>Crear a la derecha</translation>
    </message>
    <message>
        <source>Create below</source>
        <translation>Crear debajo</translation>
    </message>
    <message>
        <source>Create child group</source>
        <translation>Crear grupo hijo</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Compartido</translation>
    </message>
    <message>
        <source>Group from: </source>
        <translation>Grupo de: </translation>
    </message>
    <message>
        <source>+ Description</source>
        <translation>+ Descripción</translation>
    </message>
    <message>
        <source>Go to Focus</source>
        <translation>Ir a Focus</translation>
    </message>
    <message>
        <source>In Flow</source>
        <translation>En flujo</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>Flujo</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>Roadmap</source>
        <translation>Roadmap</translation>
    </message>
    <message>
        <source>Roadmap is available on Zidurez web</source>
        <translation>Roadmap está disponible en Zidurez web</translation>
    </message>
    <message>
        <source>Documents  </source>
        <translation>Documentos  </translation>
    </message>
    <message>
        <source>Documents, count unknown</source>
        <translation>Documentos, cantidad desconocida</translation>
    </message>
    <message>
        <source>Documents, </source>
        <translation>Documentos, </translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Ver menos</translation>
    </message>
    <message>
        <source>Show all </source>
        <translation>Ver las </translation>
    </message>
    <message>
        <source> tasks</source>
        <translation> tareas</translation>
    </message>
    <message>
        <source>Add task</source>
        <translation>Agregar tarea</translation>
    </message>
    <message>
        <source>Your access to this group doesn&apos;t allow adding tasks.</source>
        <translation>Tu acceso a este grupo no permite agregar tareas.</translation>
    </message>
</context>
<context>
    <name>CanvasColumns</name>
    <message>
        <source>Add a title</source>
        <translation>Escribir título</translation>
    </message>
    <message>
        <source>Add a description</source>
        <translation>Escribir descripción</translation>
    </message>
    <message>
        <source>Delete column</source>
        <translation>Eliminar columna</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Which column should the groups move to?</source>
        <translation>¿A qué columna quieres mover los grupos?</translation>
    </message>
    <message>
        <source>There are no other columns. A column can only be deleted if it has no groups.</source>
        <translation>No hay otras columnas. Solo se puede eliminar si no tiene grupos.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Move and delete</source>
        <translation>Mover y eliminar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>New column</source>
        <translation>Nueva columna</translation>
    </message>
    <message>
        <source>Drop here</source>
        <translation>Suelta aquí</translation>
    </message>
</context>
<context>
    <name>CompactNav</name>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>ContactAutocompleteTexts</name>
    <message>
        <source>Contact suggestions</source>
        <translation>Sugerencias de contactos</translation>
    </message>
    <message>
        <source>Pending invitation</source>
        <translation>Invitación pendiente</translation>
    </message>
    <message>
        <source>Use &quot;%1&quot;</source>
        <translation>Usar &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Invite this email</source>
        <translation>Invitar a este correo</translation>
    </message>
    <message>
        <source>Use email %1</source>
        <translation>Usar el correo %1</translation>
    </message>
</context>
<context>
    <name>CrmCircles</name>
    <message>
        <source>No people</source>
        <translation>Sin personas</translation>
    </message>
    <message>
        <source>New circle</source>
        <translation>Nuevo círculo</translation>
    </message>
    <message>
        <source>Rename circle</source>
        <translation>Renombrar círculo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Delete circle</source>
        <translation>Eliminar círculo</translation>
    </message>
    <message>
        <source>People and their notes are not deleted.</source>
        <translation>Las personas y sus notas no se borran.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Proposed</source>
        <translation>Propuestos</translation>
    </message>
    <message>
        <source>Your AI proposed these circles. Approve or rename them.</source>
        <translation>Tu IA propuso estos círculos. Apruébalos o cámbiales el nombre.</translation>
    </message>
    <message>
        <source>Circles</source>
        <translation>Círculos</translation>
    </message>
    <message>
        <source>No circles yet.</source>
        <translation>Aún no hay círculos.</translation>
    </message>
    <message>
        <source>Approved on </source>
        <translation>Aprobado el </translation>
    </message>
    <message>
        <source>Approve</source>
        <translation>Aprobar</translation>
    </message>
</context>
<context>
    <name>CrmCommon</name>
    <message>
        <source>Hidden sensitive content. Tap to reveal it.</source>
        <translation>Contenido sensible oculto. Toca para mostrarlo.</translation>
    </message>
    <message>
        <source>Reveal</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>(could not be read)</source>
        <translation>(no se pudo leer)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Volver</translation>
    </message>
</context>
<context>
    <name>CrmContactForm</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Role</source>
        <translation>Cargo</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Contacto</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Comma-separated</source>
        <translation>Separadas por comas</translation>
    </message>
    <message>
        <source>Also known as</source>
        <translation>También conocido como</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Enter a name.</source>
        <translation>Escribe un nombre.</translation>
    </message>
    <message>
        <source>Edit card</source>
        <translation>Editar ficha</translation>
    </message>
    <message>
        <source>New person</source>
        <translation>Nueva persona</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>CrmLabels</name>
    <message>
        <source>Summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Decision</source>
        <translation>Decisión</translation>
    </message>
    <message>
        <source>Statement</source>
        <translation>Dicho</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Commitment</source>
        <translation>Compromiso</translation>
    </message>
    <message>
        <source>Follow-up</source>
        <translation>Seguimiento</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Meeting</source>
        <translation>Reunión</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Llamada</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>In person</source>
        <translation>En persona</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Web</translation>
    </message>
</context>
<context>
    <name>CrmMeetingDetail</name>
    <message>
        <source>Prepare meeting</source>
        <translation>Preparar reunión</translation>
    </message>
    <message>
        <source>Confirm all</source>
        <translation>Confirmar todos</translation>
    </message>
    <message>
        <source>Attendees</source>
        <translation>Asistentes</translation>
    </message>
    <message>
        <source>Your AI proposed some people as attendees. Confirm or remove them.</source>
        <translation>Tu IA propuso a algunas personas como asistentes. Confírmalas o quítalas.</translation>
    </message>
    <message>
        <source>No attendees.</source>
        <translation>Sin asistentes.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Unknown person</source>
        <translation>Persona desconocida</translation>
    </message>
    <message>
        <source>Proposed</source>
        <translation>Propuesto</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Confirmado</translation>
    </message>
    <message>
        <source>Meeting notes</source>
        <translation>Notas de la reunión</translation>
    </message>
    <message>
        <source>Nothing saved yet.</source>
        <translation>Nada guardado todavía.</translation>
    </message>
</context>
<context>
    <name>CrmOnlyApiClient</name>
    <message>
        <source>Path not allowed.</source>
        <translation>Ruta no permitida.</translation>
    </message>
</context>
<context>
    <name>CrmPersonProfile</name>
    <message>
        <source>Prepare meeting</source>
        <translation>Preparar reunión</translation>
    </message>
    <message>
        <source>Edit card</source>
        <translation>Editar ficha</translation>
    </message>
    <message>
        <source>Delete person</source>
        <translation>Eliminar persona</translation>
    </message>
    <message>
        <source>Private: this card and its history cannot be shared.</source>
        <translation>Privado: esta ficha y su historial no se pueden compartir.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Circles</source>
        <translation>Círculos</translation>
    </message>
    <message>
        <source>Show sensitive</source>
        <translation>Mostrar sensibles</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Nothing saved yet.</source>
        <translation>Nada guardado todavía.</translation>
    </message>
    <message>
        <source>Meetings</source>
        <translation>Reuniones</translation>
    </message>
    <message>
        <source>No meetings recorded.</source>
        <translation>Sin reuniones registradas.</translation>
    </message>
    <message>
        <source>Proposed</source>
        <translation>Propuesto</translation>
    </message>
    <message>
        <source>Sensitive</source>
        <translation>Sensible</translation>
    </message>
    <message>
        <source>due </source>
        <translation>vence </translation>
    </message>
    <message>
        <source>done</source>
        <translation>hecho</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Acciones</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Remove the sensitive mark</source>
        <translation>Quitar la marca de sensible</translation>
    </message>
    <message>
        <source>Mark as sensitive</source>
        <translation>Marcar como sensible</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Marked as sensitive. Turn on “Show sensitive” to see it.</source>
        <translation>Marcado como sensible. Activa «Mostrar sensibles» para verlo.</translation>
    </message>
    <message>
        <source>Delete from history</source>
        <translation>Eliminar del historial</translation>
    </message>
    <message>
        <source>It is deleted for good.</source>
        <translation>Se borra para siempre.</translation>
    </message>
    <message>
        <source>New note</source>
        <translation>Nueva nota</translation>
    </message>
    <message>
        <source>The card is deleted and unlinked from meetings and circles. Notes are not deleted.</source>
        <translation>Se elimina la ficha y se desvincula de reuniones y círculos. Las notas no se borran.</translation>
    </message>
</context>
<context>
    <name>CrmPrep</name>
    <message>
        <source>Meeting brief</source>
        <translation>Brief de reunión</translation>
    </message>
    <message>
        <source>No attendees to prepare.</source>
        <translation>Sin asistentes para preparar.</translation>
    </message>
    <message>
        <source>Latest interactions</source>
        <translation>Últimas interacciones</translation>
    </message>
    <message>
        <source>My open commitments</source>
        <translation>Compromisos míos abiertos</translation>
    </message>
    <message>
        <source>Their open commitments</source>
        <translation>Compromisos suyos abiertos</translation>
    </message>
    <message>
        <source>Open follow-ups</source>
        <translation>Seguimientos abiertos</translation>
    </message>
    <message>
        <source>Most recent</source>
        <translation>Lo más reciente</translation>
    </message>
    <message>
        <source>due </source>
        <translation>vence el </translation>
    </message>
</context>
<context>
    <name>CrmSearch</name>
    <message>
        <source>Search the history</source>
        <translation>Buscar en el historial</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Todo</translation>
    </message>
    <message>
        <source>Who knows about this?</source>
        <translation>¿Quién sabe de esto?</translation>
    </message>
    <message>
        <source>Show sensitive</source>
        <translation>Mostrar sensibles</translation>
    </message>
    <message>
        <source>No results.</source>
        <translation>Sin resultados.</translation>
    </message>
    <message>
        <source>Older results were not searched: narrow the query.</source>
        <translation>Hay más resultados antiguos que no se buscaron: afina la consulta.</translation>
    </message>
</context>
<context>
    <name>CrmVaultController</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>No se pudo completar. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>People needs a server session: sign in to use it.</source>
        <translation>Personas necesita una sesión en el servidor: inicia sesión para usarla.</translation>
    </message>
    <message>
        <source>The vault was closed. Open it again to continue.</source>
        <translation>La bóveda se cerró. Ábrela de nuevo para continuar.</translation>
    </message>
    <message>
        <source>The vault closed after a period of inactivity.</source>
        <translation>La bóveda se cerró por inactividad.</translation>
    </message>
    <message>
        <source>The vault closed because the app was in the background.</source>
        <translation>La bóveda se cerró porque la app estuvo en segundo plano.</translation>
    </message>
    <message>
        <source>The password is not correct.</source>
        <translation>La contraseña no es correcta.</translation>
    </message>
    <message>
        <source>The vault data is not valid.</source>
        <translation>Los datos de la bóveda no son válidos.</translation>
    </message>
    <message>
        <source>That recovery code is not valid.</source>
        <translation>Ese código de recuperación no es válido.</translation>
    </message>
</context>
<context>
    <name>CrmVaultGate</name>
    <message>
        <source>Use at least 10 characters.</source>
        <translation>Usa al menos 10 caracteres.</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Las contraseñas no coinciden.</translation>
    </message>
    <message>
        <source>New vault password</source>
        <translation>Contraseña nueva de la bóveda</translation>
    </message>
    <message>
        <source>Vault password</source>
        <translation>Contraseña de la bóveda</translation>
    </message>
    <message>
        <source>Repeat the password</source>
        <translation>Repite la contraseña</translation>
    </message>
    <message>
        <source>Protecting the key…</source>
        <translation>Protegiendo la clave…</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Create your vault</source>
        <translation>Crea tu bóveda</translation>
    </message>
    <message>
        <source>Your notes about people are encrypted with a password only you know.</source>
        <translation>Tus notas de personas se cifran con una contraseña que solo tú conoces.</translation>
    </message>
    <message>
        <source>If you forget the password and lose the recovery code, nobody can recover this data, not even Zidurez.</source>
        <translation>Si olvidas la contraseña y pierdes el código de recuperación, nadie podrá recuperar estos datos, ni siquiera Zidurez.</translation>
    </message>
    <message>
        <source>I understand that without the password or the recovery code the data is lost.</source>
        <translation>Entiendo que sin la contraseña ni el código de recuperación los datos se pierden.</translation>
    </message>
    <message>
        <source>Create vault</source>
        <translation>Crear bóveda</translation>
    </message>
    <message>
        <source>Vault closed</source>
        <translation>Bóveda cerrada</translation>
    </message>
    <message>
        <source>Enter your password to open People for this session.</source>
        <translation>Escribe tu contraseña para abrir Personas en esta sesión.</translation>
    </message>
    <message>
        <source>Open vault</source>
        <translation>Abrir bóveda</translation>
    </message>
    <message>
        <source>I forgot the password: use the recovery code</source>
        <translation>Olvidé la contraseña: usar el código de recuperación</translation>
    </message>
    <message>
        <source>Open with the recovery code</source>
        <translation>Abrir con el código de recuperación</translation>
    </message>
    <message>
        <source>Enter the code you saved when you created the vault and choose a new password.</source>
        <translation>Escribe el código que guardaste al crear la bóveda y elige una contraseña nueva.</translation>
    </message>
    <message>
        <source>Recovery code</source>
        <translation>Código de recuperación</translation>
    </message>
    <message>
        <source>Open and change the password</source>
        <translation>Abrir y cambiar la contraseña</translation>
    </message>
    <message>
        <source>Back to the password</source>
        <translation>Volver a la contraseña</translation>
    </message>
    <message>
        <source>Confirm you understand the warning to continue.</source>
        <translation>Confirma que entiendes el aviso para continuar.</translation>
    </message>
    <message>
        <source>Save your recovery code</source>
        <translation>Guarda tu código de recuperación</translation>
    </message>
    <message>
        <source>It is the only way in if you forget the password. It is shown only this once: write it down and keep it somewhere safe, away from this device.</source>
        <translation>Es la única forma de entrar si olvidas la contraseña. Solo se muestra esta vez: anótalo y guárdalo en un lugar seguro, fuera de este dispositivo.</translation>
    </message>
    <message>
        <source>I saved the code somewhere safe.</source>
        <translation>Guardé el código en un lugar seguro.</translation>
    </message>
    <message>
        <source>Type the last group of 4 characters</source>
        <translation>Escribe el último grupo de 4 caracteres</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>CrmVaultPage</name>
    <message>
        <source>Vault settings</source>
        <translation>Ajustes de la bóveda</translation>
    </message>
    <message>
        <source>Close vault</source>
        <translation>Cerrar bóveda</translation>
    </message>
    <message>
        <source>People vault</source>
        <translation>Bóveda de Personas</translation>
    </message>
    <message>
        <source>How long your People stay open and what your AI may read.</source>
        <translation>Cuánto tiempo siguen abiertas tus Personas y qué puede leer tu IA.</translation>
    </message>
    <message>
        <source>Open the vault in People to change its settings.</source>
        <translation>Abre la bóveda en Personas para cambiar sus ajustes.</translation>
    </message>
</context>
<context>
    <name>CrmVaultSettings</name>
    <message>
        <source>Never (only when I close it)</source>
        <translation>Nunca (solo cuando la cierre yo)</translation>
    </message>
    <message>
        <source>15 minutes</source>
        <translation>15 minutos</translation>
    </message>
    <message>
        <source>30 minutes</source>
        <translation>30 minutos</translation>
    </message>
    <message>
        <source>1 hour (recommended)</source>
        <translation>1 hora (recomendado)</translation>
    </message>
    <message>
        <source>4 hours</source>
        <translation>4 horas</translation>
    </message>
    <message>
        <source>8 hours</source>
        <translation>8 horas</translation>
    </message>
    <message>
        <source>24 hours</source>
        <translation>24 horas</translation>
    </message>
    <message>
        <source>less than 1 min</source>
        <translation>menos de 1 min</translation>
    </message>
    <message>
        <source>Anyone with access to this device or your session will see your People.</source>
        <translation>Cualquiera con acceso a este dispositivo o a tu sesión verá tus Personas.</translation>
    </message>
    <message>
        <source>Confirm your password</source>
        <translation>Confirma tu contraseña</translation>
    </message>
    <message>
        <source>To let your AI read sensitive data while the vault is open.</source>
        <translation>Para permitir que tu IA lea datos sensibles mientras la bóveda esté abierta.</translation>
    </message>
    <message>
        <source>To store the vault key on this device.</source>
        <translation>Para guardar la llave de la bóveda en este dispositivo.</translation>
    </message>
    <message>
        <source>Vault password</source>
        <translation>Contraseña de la bóveda</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Permitir</translation>
    </message>
    <message>
        <source>Store on this device</source>
        <translation>Guardar en este dispositivo</translation>
    </message>
    <message>
        <source>Vault auto-lock</source>
        <translation>Cierre automático de la bóveda</translation>
    </message>
    <message>
        <source>How long it waits without use before it closes on its own. Applies right away.</source>
        <translation>Cuánto tiempo sin usarla espera antes de cerrarse sola. Aplica de inmediato.</translation>
    </message>
    <message>
        <source>Keep open on this device</source>
        <translation>Mantener abierta en este dispositivo</translation>
    </message>
    <message>
        <source>Stores the key in the system&apos;s secure storage and reopens the vault by itself if Zidurez restarts, within the time you chose.</source>
        <translation>Guarda la llave en el almacenamiento seguro del sistema y vuelve a abrir la bóveda sola si Zidurez se reinicia, dentro del tiempo que elegiste.</translation>
    </message>
    <message>
        <source>Allow sensitive data for the AI (only while the vault is open)</source>
        <translation>Permitir datos sensibles para la IA (solo mientras la bóveda esté abierta)</translation>
    </message>
    <message>
        <source>Your connected AI will be able to read sensitive data if it asks. It turns off by itself when the vault closes or after %1 min.</source>
        <translation>Tu IA conectada podrá leer datos sensibles si los pide. Se apaga sola al cerrar la bóveda o a los %1 min.</translation>
    </message>
    <message>
        <source>The AI read sensitive data</source>
        <translation>La IA leyó datos sensibles</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 elemento</translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation>%1 elementos</translation>
    </message>
    <message>
        <source>Your AI has not read sensitive data.</source>
        <translation>Tu IA no ha leído datos sensibles.</translation>
    </message>
    <message>
        <source>Signing out or closing the vault closes it everywhere.</source>
        <translation>Al cerrar sesión o si cierras la bóveda, se cierra en todos lados.</translation>
    </message>
    <message>
        <source>Vault settings</source>
        <translation>Ajustes de la bóveda</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Open until you close it</source>
        <translation>Abierta hasta que la cierres</translation>
    </message>
    <message>
        <source>Closes in %1 if unused</source>
        <translation>Se cierra en %1 si no la usas</translation>
    </message>
    <message>
        <source>Turn off</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>The AI can read sensitive data · turns off at %1</source>
        <translation>La IA puede leer datos sensibles · se apaga a las %1</translation>
    </message>
</context>
<context>
    <name>CrmWhoKnows</name>
    <message>
        <source>Who knows about “%1”?</source>
        <translation>¿Quién sabe de «%1»?</translation>
    </message>
    <message>
        <source>Nobody is tied to that topic yet.</source>
        <translation>Nadie ligado a ese tema todavía.</translation>
    </message>
    <message>
        <source> mentioned this on </source>
        <translation> mencionó esto el </translation>
    </message>
    <message>
        <source> (meeting </source>
        <translation> (reunión </translation>
    </message>
</context>
<context>
    <name>DemoFlashcardsClient</name>
    <message>
        <source>Deck not available.</source>
        <translation>Mazo no disponible.</translation>
    </message>
    <message>
        <source>Card not available.</source>
        <translation>Tarjeta no disponible.</translation>
    </message>
    <message>
        <source>The collection changed.</source>
        <translation>La colección cambió.</translation>
    </message>
    <message>
        <source>Invalid action.</source>
        <translation>Acción inválida.</translation>
    </message>
    <message>
        <source>You don&apos;t have permission for this group.</source>
        <translation>Sin permiso para el grupo.</translation>
    </message>
    <message>
        <source>Invalid order.</source>
        <translation>Orden inválido.</translation>
    </message>
</context>
<context>
    <name>DocumentMetadataForm</name>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítica</translation>
    </message>
</context>
<context>
    <name>DocumentOrganizationField</name>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
</context>
<context>
    <name>DocumentsScreen</name>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Filter by «%1»</source>
        <translation>Filtrar por «%1»</translation>
    </message>
    <message>
        <source>Filter by “%1”</source>
        <translation>Filtrar por «%1»</translation>
    </message>
    <message>
        <source>Filter by tags</source>
        <translation>Filtrar por etiquetas</translation>
    </message>
    <message>
        <source>Search tags...</source>
        <translation>Buscar etiquetas...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
</context>
<context>
    <name>DurableQueue</name>
    <message>
        <source>Your session changed.</source>
        <translation>La sesión cambió.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the resource.</source>
        <translation>No se pudo comprobar el recurso.</translation>
    </message>
    <message>
        <source>This action needs review.</source>
        <translation>La acción necesita revisión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the action. Refresh and review.</source>
        <translation>No se pudo confirmar la acción. Actualiza y revisa.</translation>
    </message>
</context>
<context>
    <name>EditorQuarantinePanel</name>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Discard private draft</source>
        <translation>Descartar borrador privado</translation>
    </message>
    <message>
        <source>The recovered copy will be deleted from this device.</source>
        <translation>Se eliminará la copia recuperada de este dispositivo.</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
</context>
<context>
    <name>EditorToolbarBar</name>
    <message>
        <source>Insert block</source>
        <translation>Insertar bloque</translation>
    </message>
    <message>
        <source>Mention</source>
        <translation>Mencionar</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Negrita</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Cursiva</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Checklist</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Cita</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tabla</translation>
    </message>
    <message>
        <source>Outdent</source>
        <translation>Quitar sangría</translation>
    </message>
    <message>
        <source>Indent</source>
        <translation>Sangría</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>button</source>
        <translation>botón</translation>
    </message>
</context>
<context>
    <name>EntityOpen</name>
    <message>
        <source>click</source>
        <translation>clic</translation>
    </message>
</context>
<context>
    <name>EntityState</name>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueada</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítica</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>Recurso</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Estado: %1</translation>
    </message>
    <message>
        <source>COMPLETED</source>
        <translation>COMPLETADOS</translation>
    </message>
    <message>
        <source>IN PROGRESS</source>
        <translation>EN PROGRESO</translation>
    </message>
    <message>
        <source>PENDING</source>
        <translation>PENDIENTE</translation>
    </message>
    <message>
        <source>Status of %1: %2</source>
        <translation>Estado de %1: %2</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Acciones</translation>
    </message>
    <message>
        <source>Close statuses</source>
        <translation>Cerrar estados</translation>
    </message>
    <message>
        <source>Couldn’t change the status.</source>
        <translation>No se pudo cambiar el estado.</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
</context>
<context>
    <name>FixtureFocusApi</name>
    <message>
        <source>Task unavailable.</source>
        <translation>Tarea no disponible.</translation>
    </message>
    <message>
        <source>Invalid action.</source>
        <translation>Acción inválida.</translation>
    </message>
    <message>
        <source>The time changed.</source>
        <translation>El tiempo cambió.</translation>
    </message>
</context>
<context>
    <name>FixtureZidurezRepository</name>
    <message>
        <source>Sign in.</source>
        <translation>Inicia sesión.</translation>
    </message>
    <message>
        <source>Invalid rating.</source>
        <translation>Calificación inválida.</translation>
    </message>
    <message>
        <source>Card not found.</source>
        <translation>Tarjeta no encontrada.</translation>
    </message>
    <message>
        <source>The note no longer exists.</source>
        <translation>La nota ya no existe.</translation>
    </message>
    <message>
        <source>Only the note&apos;s author can edit it.</source>
        <translation>Solo quien escribió la nota puede editarla.</translation>
    </message>
    <message>
        <source>The request is not valid.</source>
        <translation>La solicitud no es válida.</translation>
    </message>
    <message>
        <source>The request couldn&apos;t be completed.</source>
        <translation>No se pudo completar la solicitud.</translation>
    </message>
    <message>
        <source>The invitation is no longer pending</source>
        <translation>La invitación ya no está pendiente</translation>
    </message>
    <message>
        <source>Share not found</source>
        <translation>Share not found</translation>
    </message>
    <message>
        <source>Group not available.</source>
        <translation>Grupo no disponible.</translation>
    </message>
    <message>
        <source>Column not available.</source>
        <translation>Columna no disponible.</translation>
    </message>
    <message>
        <source>Sprint not available.</source>
        <translation>Sprint no disponible.</translation>
    </message>
    <message>
        <source>Document not available.</source>
        <translation>Documento no disponible.</translation>
    </message>
    <message>
        <source>Entity not supported</source>
        <translation>Entidad no admitida</translation>
    </message>
    <message>
        <source>Invalid type.</source>
        <translation>Tipo inválido.</translation>
    </message>
    <message>
        <source>The task changed.</source>
        <translation>La tarea cambió.</translation>
    </message>
    <message>
        <source>Task not found.</source>
        <translation>Tarea no encontrada.</translation>
    </message>
    <message>
        <source>Task not available.</source>
        <translation>Tarea no disponible.</translation>
    </message>
    <message>
        <source>Invalid task fields.</source>
        <translation>Campos de tarea inválidos.</translation>
    </message>
    <message>
        <source>This status change isn&apos;t allowed.</source>
        <translation>Este cambio de estado no está permitido.</translation>
    </message>
    <message>
        <source>Move it to the trash first.</source>
        <translation>Envía primero a la papelera.</translation>
    </message>
    <message>
        <source>Pick a valid date.</source>
        <translation>Selecciona una fecha válida.</translation>
    </message>
</context>
<context>
    <name>FlashcardsScreen</name>
    <message>
        <source>Card review</source>
        <translation>Repaso de tarjeta</translation>
    </message>
    <message>
        <source>Create deck</source>
        <translation>Crear mazo</translation>
    </message>
    <message>
        <source>Edit deck</source>
        <translation>Editar mazo</translation>
    </message>
    <message>
        <source>Deck visibility</source>
        <translation>Visibilidad de mazo</translation>
    </message>
    <message>
        <source>Create cards</source>
        <translation>Crear tarjetas</translation>
    </message>
    <message>
        <source>Edit card</source>
        <translation>Editar tarjeta</translation>
    </message>
    <message>
        <source>Delete card</source>
        <translation>Eliminar tarjeta</translation>
    </message>
    <message>
        <source>Delete deck</source>
        <translation>Eliminar mazo</translation>
    </message>
    <message>
        <source>Reorder cards</source>
        <translation>Ordenar tarjetas</translation>
    </message>
    <message>
        <source>Pending action</source>
        <translation>Acción pendiente</translation>
    </message>
    <message>
        <source>Question or front</source>
        <translation>Pregunta o anverso</translation>
    </message>
    <message>
        <source>What do you want to remember?</source>
        <translation>¿Qué quieres recordar?</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Respuesta</translation>
    </message>
    <message>
        <source>A clear, short answer</source>
        <translation>Respuesta clara y breve</translation>
    </message>
    <message>
        <source>Optional hint</source>
        <translation>Pista opcional</translation>
    </message>
    <message>
        <source>A little nudge</source>
        <translation>Una pequeña ayuda</translation>
    </message>
    <message>
        <source>Deck name</source>
        <translation>Nombre del mazo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Create card</source>
        <translation>Crear tarjeta</translation>
    </message>
    <message>
        <source>Rename deck</source>
        <translation>Renombrar mazo</translation>
    </message>
    <message>
        <source>Enter the question and the answer.</source>
        <translation>Escribe la pregunta y la respuesta.</translation>
    </message>
    <message>
        <source>Enter a deck name.</source>
        <translation>Escribe el nombre del mazo.</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>Content unavailable</source>
        <translation>Contenido no disponible</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Again</source>
        <translation>Otra vez</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Difícil</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Bien</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Fácil</translation>
    </message>
    <message>
        <source>SESSION COMPLETE</source>
        <translation>SESIÓN COMPLETADA</translation>
    </message>
    <message>
        <source>Review complete!</source>
        <translation>¡Repaso terminado!</translation>
    </message>
    <message>
        <source>Your progress is saved. The next cards will show up when they&apos;re due for review.</source>
        <translation>Guardaste tu progreso. Las próximas tarjetas aparecerán cuando llegue su momento de repaso.</translation>
    </message>
    <message>
        <source>1 answer recorded</source>
        <translation>1 respuesta registrada</translation>
    </message>
    <message>
        <source>%1 answers recorded</source>
        <translation>%1 respuestas registradas</translation>
    </message>
    <message>
        <source>Back to my cards</source>
        <translation>Volver a mis tarjetas</translation>
    </message>
    <message>
        <source>This card is no longer available.</source>
        <translation>Esta tarjeta ya no está disponible.</translation>
    </message>
    <message>
        <source>Close review</source>
        <translation>Cerrar repaso</translation>
    </message>
    <message>
        <source>Review · 1 card left</source>
        <translation>Repaso · queda 1 tarjeta</translation>
    </message>
    <message>
        <source>Review · %1 cards left</source>
        <translation>Repaso · quedan %1 tarjetas</translation>
    </message>
    <message>
        <source>ANSWER</source>
        <translation>RESPUESTA</translation>
    </message>
    <message>
        <source>QUESTION</source>
        <translation>PREGUNTA</translation>
    </message>
    <message>
        <source>Tap to flip back</source>
        <translation>Toca para volver</translation>
    </message>
    <message>
        <source>Tap to see the answer</source>
        <translation>Toca para ver la respuesta</translation>
    </message>
    <message>
        <source>Show hint</source>
        <translation>Mostrar pista</translation>
    </message>
    <message>
        <source>How well did you remember?</source>
        <translation>¿Qué tanto recordaste?</translation>
    </message>
    <message>
        <source>Saving answer…</source>
        <translation>Guardando respuesta…</translation>
    </message>
    <message>
        <source>Review the pending actions before continuing.</source>
        <translation>Revisa las acciones pendientes antes de continuar.</translation>
    </message>
    <message>
        <source>Refresh and review your progress before answering again.</source>
        <translation>Actualiza y revisa el progreso antes de volver a responder.</translation>
    </message>
</context>
<context>
    <name>FocusBoardTexts</name>
    <message>
        <source>Project view</source>
        <translation>Vista del proyecto</translation>
    </message>
    <message>
        <source>Projects and sprints</source>
        <translation>Proyectos y sprints</translation>
    </message>
    <message>
        <source>Show sidebar</source>
        <translation>Mostrar barra lateral</translation>
    </message>
    <message>
        <source>Share group</source>
        <translation>Compartir grupo</translation>
    </message>
    <message>
        <source>Sync data</source>
        <translation>Sincronizar datos</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Nueva tarea</translation>
    </message>
    <message>
        <source>Your whole project</source>
        <translation>Todo tu proyecto</translation>
    </message>
    <message>
        <source>Select a project</source>
        <translation>Selecciona un proyecto</translation>
    </message>
    <message>
        <source>Tags unavailable</source>
        <translation>Etiquetas no disponibles</translation>
    </message>
    <message>
        <source>Couldn’t load Flow</source>
        <translation>No se pudo cargar el flujo de trabajo</translation>
    </message>
    <message>
        <source>No sprint</source>
        <translation>Sin sprint</translation>
    </message>
    <message>
        <source>Move to sprint…</source>
        <translation>Mover a sprint…</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>“%1” is no longer available: it was deleted or you no longer have access. Ask whoever shared it for access, or go back.</source>
        <translation>«%1» ya no está disponible: lo eliminaron o ya no tienes acceso. Pide acceso a quien lo comparte o vuelve atrás.</translation>
    </message>
    <message>
        <source>Checking your access to this group…</source>
        <translation>Comprobando tu acceso a este grupo…</translation>
    </message>
    <message>
        <source>Choose a group to see its tasks.</source>
        <translation>Elige un grupo para ver sus tareas.</translation>
    </message>
</context>
<context>
    <name>FocusCardTexts</name>
    <message>
        <source>Blocked</source>
        <translation>Bloqueada</translation>
    </message>
    <message>
        <source>In Flow</source>
        <translation>En flujo de trabajo</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>Estado: </translation>
    </message>
</context>
<context>
    <name>FocusColumnTexts</name>
    <message>
        <source>No tasks in this status</source>
        <translation>Sin tareas en este estado</translation>
    </message>
    <message>
        <source>Add task…</source>
        <translation>Añadir tarea…</translation>
    </message>
    <message>
        <source>Your access to this group doesn&apos;t allow adding tasks.</source>
        <translation>Tu acceso a este grupo no permite agregar tareas.</translation>
    </message>
</context>
<context>
    <name>FocusModelTexts</name>
    <message>
        <source>Completed</source>
        <translation>Completadas</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendientes</translation>
    </message>
    <message>
        <source>%1 of %2 completed</source>
        <translation>%1 de %2 completadas</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation>1 seleccionada</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 seleccionadas</translation>
    </message>
    <message>
        <source>no sprint</source>
        <translation>sin sprint</translation>
    </message>
    <message>
        <source>the sprint</source>
        <translation>el sprint</translation>
    </message>
    <message>
        <source>1 task moved</source>
        <translation>1 tarea movida</translation>
    </message>
    <message>
        <source>%1 tasks moved</source>
        <translation>%1 tareas movidas</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 a %2</translation>
    </message>
</context>
<context>
    <name>FocusOptionsTexts</name>
    <message>
        <source>People</source>
        <translation>Personas</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Search name or email</source>
        <translation>Buscar nombre o correo</translation>
    </message>
    <message>
        <source>Search tag</source>
        <translation>Buscar etiqueta</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>FocusSidebarTexts</name>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>All tasks</source>
        <translation>Todas las tareas</translation>
    </message>
    <message>
        <source>Sprints</source>
        <translation>Sprints</translation>
    </message>
    <message>
        <source>Create sprint</source>
        <translation>Crear sprint</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Proyecto</translation>
    </message>
    <message>
        <source>Close panel</source>
        <translation>Cerrar panel</translation>
    </message>
    <message>
        <source>Collapse sidebar</source>
        <translation>Plegar barra lateral</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Project progress</source>
        <translation>Avance del proyecto</translation>
    </message>
    <message>
        <source>%1 of %2 tasks completed</source>
        <translation>%1 de %2 tareas completadas</translation>
    </message>
    <message>
        <source>Moved to %1</source>
        <translation>Movida a %1</translation>
    </message>
    <message>
        <source>Couldn’t move the task</source>
        <translation>No se pudo mover la tarea</translation>
    </message>
    <message>
        <source>Options for %1</source>
        <translation>Opciones de %1</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Add to Flow</source>
        <translation>Agregar al flujo</translation>
    </message>
    <message>
        <source>Edit sprint</source>
        <translation>Editar sprint</translation>
    </message>
    <message>
        <source>Change icon</source>
        <translation>Cambiar icono</translation>
    </message>
    <message>
        <source>Move sprint up</source>
        <translation>Subir sprint</translation>
    </message>
    <message>
        <source>Move sprint down</source>
        <translation>Bajar sprint</translation>
    </message>
    <message>
        <source>Delete sprint</source>
        <translation>Eliminar sprint</translation>
    </message>
    <message>
        <source>Bolt</source>
        <translation>Rayo</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Objetivo</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Bandera</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Estrella</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>Remove icon</source>
        <translation>Quitar icono</translation>
    </message>
    <message>
        <source>Couldn’t change the icon.</source>
        <translation>No se pudo cambiar el icono.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>This resource is no longer available.</source>
        <translation>Este recurso ya no está disponible.</translation>
    </message>
    <message>
        <source>Delete group</source>
        <translation>Eliminar grupo</translation>
    </message>
    <message>
        <source>The group “%1” and its roadmaps will be deleted, and it will be removed from portals.</source>
        <translation>Se eliminará el grupo «%1» y sus roadmaps, y se retirará de los portales.</translation>
    </message>
    <message>
        <source>The sprint “%1” will be deleted.</source>
        <translation>Se eliminará el sprint «%1».</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Couldn’t complete the action.</source>
        <translation>No se pudo completar la acción.</translation>
    </message>
    <message>
        <source>New sprint</source>
        <translation>Nuevo sprint</translation>
    </message>
    <message>
        <source>Sprint name</source>
        <translation>Nombre del sprint</translation>
    </message>
</context>
<context>
    <name>FocusTimerBar</name>
    <message>
        <source>Free</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>Descanso</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Enfoque</translation>
    </message>
    <message>
        <source>Choose a task…</source>
        <translation>Elige una tarea…</translation>
    </message>
    <message>
        <source>Close timer</source>
        <translation>Cerrar temporizador</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Log time</source>
        <translation>Registrar tiempo</translation>
    </message>
    <message>
        <source>Reset session</source>
        <translation>Reiniciar sesión</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Discard and reset</source>
        <translation>Descartar y reiniciar</translation>
    </message>
    <message>
        <source>Return time to the session</source>
        <translation>Devolver tiempo a la sesión</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Cerrar sin guardar</translation>
    </message>
    <message>
        <source>A log is pending review, but its resource isn&apos;t available.</source>
        <translation>Hay un registro pendiente de revisión cuyo recurso no está disponible.</translation>
    </message>
    <message>
        <source>This session&apos;s resource is no longer available.</source>
        <translation>El recurso de esta sesión ya no está disponible.</translation>
    </message>
    <message>
        <source>Log to review</source>
        <translation>Registro por revisar</translation>
    </message>
    <message>
        <source>Duration unavailable</source>
        <translation>Duración no disponible</translation>
    </message>
    <message>
        <source>This time is saved but hasn&apos;t been sent yet.</source>
        <translation>Este tiempo está guardado y todavía no se ha enviado.</translation>
    </message>
    <message>
        <source>Current remote time: </source>
        <translation>Tiempo remoto actual: </translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Your focus session</source>
        <translation>Tu sesión de enfoque</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>25 minutes of focus and 5 of break. You start each block.</source>
        <translation>25 minutos de enfoque y 5 de descanso. Tú inicias cada bloque.</translation>
    </message>
    <message>
        <source>Work at your own pace, with no time limit.</source>
        <translation>Trabaja a tu ritmo, sin límite de tiempo.</translation>
    </message>
    <message>
        <source>1 block completed</source>
        <translation>1 bloque completado</translation>
    </message>
    <message>
        <source>%1 blocks completed</source>
        <translation>%1 bloques completados</translation>
    </message>
    <message>
        <source>Session in progress</source>
        <translation>Sesión en marcha</translation>
    </message>
    <message>
        <source>Ready when you are</source>
        <translation>Listo cuando tú lo estés</translation>
    </message>
    <message>
        <source>Log time to</source>
        <translation>Registrar tiempo en</translation>
    </message>
    <message>
        <source>Break time isn&apos;t added to time worked.</source>
        <translation>El descanso no se suma al tiempo trabajado.</translation>
    </message>
    <message>
        <source> of work not yet logged. Save or reset before switching mode or task.</source>
        <translation> de trabajo por registrar. Guarda o reinicia antes de cambiar de modo o tarea.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>You have unlogged time. Discard it?</source>
        <translation>Hay tiempo sin registrar. ¿Quieres descartarlo?</translation>
    </message>
    <message>
        <source>The task&apos;s time is invalid. Check the task before logging this session.</source>
        <translation>El tiempo de la tarea no es válido; revisa la tarea antes de registrar esta sesión.</translation>
    </message>
    <message>
        <source>Durable storage isn&apos;t available in this session.</source>
        <translation>El almacenamiento duradero no está disponible en esta sesión.</translation>
    </message>
    <message>
        <source>Open focus timer</source>
        <translation>Abrir temporizador de enfoque</translation>
    </message>
    <message>
        <source>Pause timer</source>
        <translation>Pausar temporizador</translation>
    </message>
    <message>
        <source>Start timer</source>
        <translation>Iniciar temporizador</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Enviar ahora</translation>
    </message>
    <message>
        <source>Logged %1 min to %2</source>
        <translation>Se registraron %1 min en %2</translation>
    </message>
</context>
<context>
    <name>FocusTimerTexts</name>
    <message>
        <source>The log is still on this device.</source>
        <translation>El registro permanece en este dispositivo.</translation>
    </message>
    <message>
        <source>No receipt was found for this log.</source>
        <translation>No se encontró un recibo para este registro.</translation>
    </message>
    <message>
        <source>The log is ready and waiting for confirmation.</source>
        <translation>El registro está preparado y pendiente de confirmación.</translation>
    </message>
    <message>
        <source>The log was cancelled.</source>
        <translation>El registro fue cancelado.</translation>
    </message>
    <message>
        <source>Review updated.</source>
        <translation>Revisión actualizada.</translation>
    </message>
</context>
<context>
    <name>FocusToolbarTexts</name>
    <message>
        <source>Mine</source>
        <translation>Para mí</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Sin responsable</translation>
    </message>
    <message>
        <source>Assigned</source>
        <translation>Con responsable</translation>
    </message>
    <message>
        <source>Everyone</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>With date</source>
        <translation>Con fecha</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>All dates</source>
        <translation>Todas las fechas</translation>
    </message>
    <message>
        <source>In Flow</source>
        <translation>En flujo de trabajo</translation>
    </message>
    <message>
        <source>Not in Flow</source>
        <translation>Fuera del flujo de trabajo</translation>
    </message>
    <message>
        <source>All Flow</source>
        <translation>Todo el flujo</translation>
    </message>
    <message>
        <source>Search this project...</source>
        <translation>Buscar en este proyecto...</translation>
    </message>
    <message>
        <source>More filters</source>
        <translation>Más filtros</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>Alcance</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Fechas</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Tags (%1)</source>
        <translation>Etiquetas (%1)</translation>
    </message>
    <message>
        <source>All people</source>
        <translation>Todas las personas</translation>
    </message>
    <message>
        <source>People (%1)</source>
        <translation>Personas (%1)</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Tablero</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
</context>
<context>
    <name>GoogleCalendar</name>
    <message>
        <source>Couldn&apos;t load the calendar list.</source>
        <translation>No se pudo cargar la lista de calendarios.</translation>
    </message>
    <message>
        <source>Connected. Choose the calendars you want to see; your assigned tasks will sync to Zidurez.</source>
        <translation>Conectado. Elige los calendarios que quieres ver; tus tareas asignadas se sincronizarán en Zidurez.</translation>
    </message>
    <message>
        <source>Couldn&apos;t finish connecting Google Calendar.</source>
        <translation>No se pudo completar la conexión con Google Calendar.</translation>
    </message>
    <message>
        <source>Connection cancelled.</source>
        <translation>Conexión cancelada.</translation>
    </message>
    <message>
        <source>Open Zidurez on the web and go to Settings → Connections.</source>
        <translation>Abre Zidurez en la web e ingresa a Configuración → Conexiones.</translation>
    </message>
    <message>
        <source>Connect Google Calendar on the web (Google Calendar button in the calendar). The status refreshes when you come back to the app.</source>
        <translation>Conecta Google Calendar en la web (botón Google Calendar del calendario). Al volver a la app se actualiza el estado.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the browser.</source>
        <translation>No se pudo abrir el navegador.</translation>
    </message>
    <message>
        <source>The authorization expired. Connect again from the app.</source>
        <translation>La autorización caducó. Vuelve a conectar desde la app.</translation>
    </message>
    <message>
        <source>Connecting to Google took too long. Try again.</source>
        <translation>La conexión con Google tardó demasiado. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete the operation. Check your connection and try again.</source>
        <translation>No se pudo completar la operación. Comprueba la conexión e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Account disconnected. Existing events were not deleted from Google.</source>
        <translation>Cuenta desconectada. Los eventos existentes no se borraron de Google.</translation>
    </message>
    <message>
        <source>Sync requested.</source>
        <translation>Sincronización solicitada.</translation>
    </message>
    <message>
        <source>Visible calendars saved.</source>
        <translation>Calendarios visibles guardados.</translation>
    </message>
</context>
<context>
    <name>GoogleCalendarEventsTexts</name>
    <message>
        <source>Busy</source>
        <translation>Ocupado</translation>
    </message>
    <message>
        <source>Check the Google Calendar connection and try again.</source>
        <translation>Revisa la conexión con Google Calendar e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>All day</source>
        <translation>Todo el día</translation>
    </message>
    <message>
        <source>All day · %1 – %2</source>
        <translation>Todo el día · %1 – %2</translation>
    </message>
    <message>
        <source>No time specified</source>
        <translation>Hora sin especificar</translation>
    </message>
    <message>
        <source>Personal, read-only event. Edit it in Google Calendar.</source>
        <translation>Evento personal de solo lectura. Edítalo en Google Calendar.</translation>
    </message>
    <message>
        <source>Open in Google Calendar</source>
        <translation>Abrir en Google Calendar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Google Calendar event: %1, %2</source>
        <translation>Evento de Google Calendar: %1, %2</translation>
    </message>
    <message>
        <source>Google Calendar · 1 event</source>
        <translation>Google Calendar · 1 evento</translation>
    </message>
    <message>
        <source>Google Calendar · %1 events</source>
        <translation>Google Calendar · %1 eventos</translation>
    </message>
</context>
<context>
    <name>GoogleCalendarSettingsChip</name>
    <message>
        <source>Not connected</source>
        <translation>Sin conectar</translation>
    </message>
</context>
<context>
    <name>GoogleCalendarSettingsTexts</name>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Principal</translation>
    </message>
    <message>
        <source>External calendar</source>
        <translation>Calendario externo</translation>
    </message>
    <message>
        <source>Events and due dates for the tasks assigned to you, in Google Calendar.</source>
        <translation>Eventos y entregas de las tareas que tienes asignadas en Google Calendar.</translation>
    </message>
    <message>
        <source>Last sync</source>
        <translation>Última sincronización</translation>
    </message>
    <message>
        <source>Only tasks assigned to you are exported. Google events appear only in your personal calendar.</source>
        <translation>Solo se exportan tareas asignadas a ti. Los eventos de Google se muestran únicamente en tu calendario personal.</translation>
    </message>
    <message>
        <source>Google calendars shown in Zidurez</source>
        <translation>Calendarios de Google visibles en Zidurez</translation>
    </message>
    <message>
        <source>No calendars available.</source>
        <translation>No hay calendarios disponibles.</translation>
    </message>
    <message>
        <source>The last sync had a problem. Try again or check the connection.</source>
        <translation>La última sincronización tuvo un problema. Inténtalo de nuevo o revisa la conexión.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save selection</source>
        <translation>Guardar selección</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>By connecting you authorize access to your account and calendar list to export your tasks and show events from the calendars you select (title, time, location and description). External events are personal and read-only.</source>
        <translation>Al conectar autorizas el acceso a tu cuenta y lista de calendarios para exportar tus tareas y mostrar los eventos de los calendarios que selecciones (título, horario, ubicación y descripción). Los eventos externos son personales y de lectura.</translation>
    </message>
    <message>
        <source>Disconnect Google Calendar</source>
        <translation>Desconectar Google Calendar</translation>
    </message>
    <message>
        <source>Sync will stop. Events already created in Google Calendar won&apos;t be deleted.</source>
        <translation>Se detendrá la sincronización. Los eventos ya creados en Google Calendar no se eliminarán.</translation>
    </message>
    <message>
        <source>Available when you sign in with your account.</source>
        <translation>Disponible al iniciar sesión con tu cuenta.</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Consultando…</translation>
    </message>
    <message>
        <source>Couldn&apos;t check Google Calendar.</source>
        <translation>No se pudo consultar Google Calendar.</translation>
    </message>
    <message>
        <source>No information.</source>
        <translation>Sin información.</translation>
    </message>
    <message>
        <source>Google Calendar is not set up on this server.</source>
        <translation>Google Calendar no está configurado en este servidor.</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>No conectado</translation>
    </message>
    <message>
        <source>Google account</source>
        <translation>Cuenta de Google</translation>
    </message>
    <message>
        <source>Connect your account to see your events and sync the tasks assigned to you.</source>
        <translation>Conecta tu cuenta para ver tus eventos y sincronizar las tareas que tienes asignadas.</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Syncing now…</source>
        <translation>Sincronizando ahora…</translation>
    </message>
    <message>
        <source>1 task has a simultaneous schedule change. Review it on the web.</source>
        <translation>1 tarea con cambio simultáneo de horario. Revísala en la web.</translation>
    </message>
    <message>
        <source>%1 tasks have a simultaneous schedule change. Review them on the web.</source>
        <translation>%1 tareas con cambio simultáneo de horario. Revísalas en la web.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connect Google Calendar</source>
        <translation>Conectar Google Calendar</translation>
    </message>
    <message>
        <source>Connect on the web</source>
        <translation>Conectar en la web</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>Sincronizar ahora</translation>
    </message>
</context>
<context>
    <name>GroupDocumentTags</name>
    <message>
        <source>Filter by tags…</source>
        <translation>Filtrar por etiquetas…</translation>
    </message>
    <message>
        <source>Search tags…</source>
        <translation>Buscar etiquetas…</translation>
    </message>
    <message>
        <source>No tags</source>
        <translation>Sin etiquetas</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the secure local copy.</source>
        <translation>No se pudo actualizar la copia local segura.</translation>
    </message>
    <message>
        <source>The tags changed. Try again.</source>
        <translation>Las etiquetas cambiaron. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the tags.</source>
        <translation>No se pudieron actualizar las etiquetas.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the tags or their local copy.</source>
        <translation>No se pudieron actualizar las etiquetas o su copia local.</translation>
    </message>
</context>
<context>
    <name>GroupDocuments</name>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Search documents...</source>
        <translation>Buscar documentos...</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>Updating tags…</source>
        <translation>Actualizando etiquetas…</translation>
    </message>
    <message>
        <source>Saved tags · offline</source>
        <translation>Etiquetas guardadas · sin conexión</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Quitar filtros</translation>
    </message>
    <message>
        <source>1 related document</source>
        <translation>1 documento relacionado</translation>
    </message>
    <message>
        <source>%1 related documents</source>
        <translation>%1 documentos relacionados</translation>
    </message>
    <message>
        <source>There are no documents linked to this group yet.</source>
        <translation>Todavía no hay documentos vinculados a este grupo.</translation>
    </message>
    <message>
        <source>No documents match these filters.</source>
        <translation>No hay documentos con estos filtros.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>No description</source>
        <translation>Sin descripción</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>This document can&apos;t be previewed safely.</source>
        <translation>Este documento no se puede previsualizar de forma segura.</translation>
    </message>
</context>
<context>
    <name>GroupMenu</name>
    <message>
        <source>- [ ] No tasks recorded</source>
        <translation>- [ ] Sin tareas registradas</translation>
    </message>
    <message>
        <source>Another group action is running.</source>
        <translation>Hay otra acción de grupo en curso.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausado</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Postponed</source>
        <translation>Pospuesto</translation>
    </message>
    <message>
        <source>Group settings</source>
        <translation>Configuración del grupo</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Rendimiento</translation>
    </message>
    <message>
        <source>Edit due date</source>
        <translation>Editar fecha límite</translation>
    </message>
    <message>
        <source>Remove due date</source>
        <translation>Quitar fecha límite</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicar</translation>
    </message>
    <message>
        <source>Copy for AI</source>
        <translation>Copiar para IA</translation>
    </message>
    <message>
        <source>Complete all</source>
        <translation>Completar Todo</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>Archive as...</source>
        <translation>Archivar como...</translation>
    </message>
    <message>
        <source>Unarchive</source>
        <translation>Desarchivar</translation>
    </message>
    <message>
        <source>Focus mode</source>
        <translation>Modo FOCUS</translation>
    </message>
    <message>
        <source>Remove group from Flow</source>
        <translation>Quitar grupo del flujo</translation>
    </message>
    <message>
        <source>Add group to Flow</source>
        <translation>Agregar grupo al flujo</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Edit title</source>
        <translation>Editar título</translation>
    </message>
    <message>
        <source>Edit description</source>
        <translation>Editar descripción</translation>
    </message>
    <message>
        <source>Delete group</source>
        <translation>Eliminar grupo</translation>
    </message>
    <message>
        <source>The action was refused.</source>
        <translation>La acción fue rechazada.</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete the tasks: %1</source>
        <translation>No se pudieron completar las tareas: %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t clear the tasks: %1</source>
        <translation>No se pudieron limpiar las tareas: %1</translation>
    </message>
    <message>
        <source>1 task completed, then it stopped: %1</source>
        <translation>1 tarea completada, luego se detuvo: %1</translation>
    </message>
    <message>
        <source>%1 tasks completed, then it stopped: %2</source>
        <translation>%1 tareas completadas, luego se detuvo: %2</translation>
    </message>
    <message>
        <source>1 task cleared, then it stopped: %1</source>
        <translation>1 tarea limpiada, luego se detuvo: %1</translation>
    </message>
    <message>
        <source>%1 tasks cleared, then it stopped: %2</source>
        <translation>%1 tareas limpiadas, luego se detuvo: %2</translation>
    </message>
    <message>
        <source>There were no tasks to complete</source>
        <translation>No había tareas por completar</translation>
    </message>
    <message>
        <source>There were no tasks to clear</source>
        <translation>No había tareas que limpiar</translation>
    </message>
    <message>
        <source>1 task completed</source>
        <translation>1 tarea completada</translation>
    </message>
    <message>
        <source>%1 tasks completed</source>
        <translation>%1 tareas completadas</translation>
    </message>
    <message>
        <source>1 task cleared</source>
        <translation>1 tarea limpiada</translation>
    </message>
    <message>
        <source>%1 tasks cleared</source>
        <translation>%1 tareas limpiadas</translation>
    </message>
    <message>
        <source>Due date updated</source>
        <translation>Fecha límite actualizada</translation>
    </message>
    <message>
        <source>Couldn&apos;t change the date</source>
        <translation>No se pudo cambiar la fecha</translation>
    </message>
    <message>
        <source>Due date removed</source>
        <translation>Fecha límite quitada</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove the due date</source>
        <translation>No se pudo quitar la fecha límite</translation>
    </message>
    <message>
        <source>Group duplicated</source>
        <translation>Grupo duplicado</translation>
    </message>
    <message>
        <source>Couldn&apos;t duplicate the group</source>
        <translation>No se pudo duplicar el grupo</translation>
    </message>
    <message>
        <source>Copied for AI</source>
        <translation>Copiado para IA</translation>
    </message>
    <message>
        <source>All pending tasks in %1 will be marked as completed.</source>
        <translation>Se marcarán como completadas todas las tareas pendientes de %1.</translation>
    </message>
    <message>
        <source>The tasks in %1 will be cleared. This can&apos;t be undone.</source>
        <translation>Se limpiarán las tareas de %1. Esta acción no se puede deshacer.</translation>
    </message>
    <message>
        <source>Group archived</source>
        <translation>Grupo archivado</translation>
    </message>
    <message>
        <source>Couldn&apos;t archive the group</source>
        <translation>No se pudo archivar el grupo</translation>
    </message>
    <message>
        <source>Group unarchived</source>
        <translation>Grupo desarchivado</translation>
    </message>
    <message>
        <source>Couldn&apos;t unarchive the group</source>
        <translation>No se pudo desarchivar el grupo</translation>
    </message>
    <message>
        <source>Group actions</source>
        <translation>Acciones del grupo</translation>
    </message>
</context>
<context>
    <name>GroupMenuConfirm</name>
    <message>
        <source>Complete all</source>
        <translation>Completar todo</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>Clear group</source>
        <translation>Limpiar grupo</translation>
    </message>
</context>
<context>
    <name>GroupPerformanceDialog</name>
    <message>
        <source>Member</source>
        <translation>Miembro</translation>
    </message>
</context>
<context>
    <name>GroupScopes</name>
    <message>
        <source>sees all tasks</source>
        <translation>ve todas las tareas</translation>
    </message>
    <message>
        <source>sees only their own tasks</source>
        <translation>ve solo sus tareas</translation>
    </message>
    <message>
        <source>can create (assigned to self)</source>
        <translation>puede crear (se asigna)</translation>
    </message>
    <message>
        <source>can create</source>
        <translation>puede crear</translation>
    </message>
    <message>
        <source>can&apos;t create tasks</source>
        <translation>no crea tareas</translation>
    </message>
    <message>
        <source>can&apos;t edit</source>
        <translation>no edita</translation>
    </message>
    <message>
        <source>edits only their own</source>
        <translation>edita solo las suyas</translation>
    </message>
    <message>
        <source>edits all</source>
        <translation>edita todas</translation>
    </message>
    <message>
        <source>all</source>
        <translation>todos</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>statuses: %1</source>
        <translation>estados: %1</translation>
    </message>
    <message>
        <source>sprints: all</source>
        <translation>sprints: todos</translation>
    </message>
    <message>
        <source>sprints: none</source>
        <translation>sprints: ninguno</translation>
    </message>
    <message>
        <source>sprints: only where they have tasks</source>
        <translation>sprints: solo donde tenga tareas</translation>
    </message>
    <message>
        <source>sprints: sees all, can&apos;t work in them</source>
        <translation>sprints: ve todos, sin trabajar en ellos</translation>
    </message>
</context>
<context>
    <name>GroupSettings</name>
    <message>
        <source>Purple</source>
        <translation>Púrpura</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violeta</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cian</translation>
    </message>
    <message>
        <source>Emerald</source>
        <translation>Esmeralda</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Lima</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Ámbar</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Edit description</source>
        <translation>Editar descripción</translation>
    </message>
    <message>
        <source>Edit title</source>
        <translation>Editar título</translation>
    </message>
    <message>
        <source>Group description</source>
        <translation>Descripción del grupo</translation>
    </message>
    <message>
        <source>Group title</source>
        <translation>Título del grupo</translation>
    </message>
    <message>
        <source>Remove color</source>
        <translation>Quitar color</translation>
    </message>
    <message>
        <source>Group color</source>
        <translation>Color del grupo</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Couldn’t change the color.</source>
        <translation>No se pudo cambiar el color.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Group settings</source>
        <translation>Configuración del grupo</translation>
    </message>
    <message>
        <source>Share group</source>
        <translation>Compartir grupo</translation>
    </message>
    <message>
        <source>Group notes</source>
        <translation>Notas del grupo</translation>
    </message>
    <message>
        <source>App settings</source>
        <translation>Ajustes de la aplicación</translation>
    </message>
</context>
<context>
    <name>GroupShareDialog</name>
    <message>
        <source>Can read, but not edit or comment.</source>
        <translation>Puede leer, sin modificar ni comentar.</translation>
    </message>
    <message>
        <source>Can read and add notes, but not change the content.</source>
        <translation>Puede leer y agregar notas, sin modificar el contenido.</translation>
    </message>
    <message>
        <source>Can edit and organize; can&apos;t delete the task or manage access.</source>
        <translation>Puede editar y organizar; no puede eliminar la tarea ni administrar accesos.</translation>
    </message>
    <message>
        <source>Can edit and manage access to this resource.</source>
        <translation>Puede editar y administrar los accesos de este recurso.</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentar</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Admin</source>
        <translation>Admin</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
</context>
<context>
    <name>HandednessSettings</name>
    <message>
        <source>Left-handed mode</source>
        <translation>Modo zurdo</translation>
    </message>
    <message>
        <source>Moves the floating buttons to the left side</source>
        <translation>Mueve los botones flotantes al lado izquierdo</translation>
    </message>
</context>
<context>
    <name>HttpZidurezRepository</name>
    <message>
        <source>Your session changed.</source>
        <translation>La sesión cambió.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the change. Refresh the list and check the status before trying again.</source>
        <translation>No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a intentarlo.</translation>
    </message>
    <message>
        <source>Unexpected response from the server.</source>
        <translation>Respuesta inesperada del servidor.</translation>
    </message>
    <message>
        <source>Sign in again.</source>
        <translation>Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the connection&apos;s account.</source>
        <translation>No se pudo comprobar la cuenta de la conexión.</translation>
    </message>
    <message>
        <source>The connection took too long.</source>
        <translation>La conexión tardó demasiado.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Zidurez.</source>
        <translation>No se pudo conectar con Zidurez.</translation>
    </message>
    <message>
        <source>Couldn&apos;t clear the saved session.</source>
        <translation>No se pudo limpiar la sesión guardada.</translation>
    </message>
    <message>
        <source>Your session is no longer available. Sign in again.</source>
        <translation>La sesión ya no está disponible. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <source>Your session changed during the request.</source>
        <translation>La sesión cambió durante la consulta.</translation>
    </message>
    <message>
        <source>The request couldn&apos;t be completed.</source>
        <translation>No se pudo completar la solicitud.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the session securely.</source>
        <translation>No se pudo guardar la sesión de forma segura.</translation>
    </message>
    <message>
        <source>The session&apos;s account changed.</source>
        <translation>La cuenta de la sesión cambió.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the tags.</source>
        <translation>No se pudieron cargar las etiquetas.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the settings.</source>
        <translation>No se pudo cargar la configuración.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the cards. Refresh to try again.</source>
        <translation>No se pudieron cargar las tarjetas. Actualiza para intentarlo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the documents. Refresh to try again.</source>
        <translation>No se pudieron cargar los documentos. Actualiza para intentarlo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the calendar. Refresh to try again.</source>
        <translation>No se pudo cargar el calendario. Actualiza para intentarlo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the columns. Refresh to try again.</source>
        <translation>No se pudieron cargar las columnas. Actualiza para intentarlo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the Flow. Refresh to try again.</source>
        <translation>No se pudo cargar el flujo. Actualiza para intentarlo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the change. Refresh and review before continuing.</source>
        <translation>No se pudo confirmar el cambio. Actualiza y revisa antes de continuar.</translation>
    </message>
    <message>
        <source>This status change isn&apos;t allowed.</source>
        <translation>Este cambio de estado no está permitido.</translation>
    </message>
    <message>
        <source>Invalid rating.</source>
        <translation>Calificación inválida.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the review. Refresh and review before continuing.</source>
        <translation>No se pudo confirmar el repaso. Actualiza y revisa antes de continuar.</translation>
    </message>
    <message>
        <source>Account created. Check your email to verify it.</source>
        <translation>Cuenta creada. Revisa tu correo para verificarla.</translation>
    </message>
    <message>
        <source>If the account exists and isn&apos;t verified, we&apos;ve sent you a new email.</source>
        <translation>Si la cuenta existe y no está verificada, te enviamos un correo nuevo.</translation>
    </message>
    <message>
        <source>We couldn&apos;t confirm the deletion. Try again.</source>
        <translation>No pudimos confirmar la eliminación. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>%1 sign-in isn&apos;t available on this device.</source>
        <translation>El acceso con %1 no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Browser sign-in isn&apos;t available on this device.</source>
        <translation>El acceso por el navegador no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Google sign-in isn&apos;t available on this device yet.</source>
        <translation>El acceso con Google aún no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Sign in with Apple isn&apos;t available on this device.</source>
        <translation>Iniciar sesión con Apple no está disponible en este dispositivo.</translation>
    </message>
</context>
<context>
    <name>Invitations</name>
    <message>
        <source>another user</source>
        <translation>otro usuario</translation>
    </message>
    <message>
        <source>Admin</source>
        <translation>Administrador</translation>
    </message>
    <message>
        <source>Commenter</source>
        <translation>Comentarista</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Lector</translation>
    </message>
    <message>
        <source>Pending invitations: %1</source>
        <translation>Invitaciones pendientes: %1</translation>
    </message>
    <message>
        <source>Shared invitations</source>
        <translation>Invitaciones compartidas</translation>
    </message>
    <message>
        <source>You have no pending invitations.</source>
        <translation>No tienes invitaciones pendientes.</translation>
    </message>
    <message>
        <source>Shared resource</source>
        <translation>Recurso compartido</translation>
    </message>
    <message>
        <source>%1 from %2 · %3</source>
        <translation>%1 de %2 · %3</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>View all access</source>
        <translation>Ver todos los accesos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Invitation accepted</source>
        <translation>Invitación aceptada</translation>
    </message>
    <message>
        <source>Invitation declined</source>
        <translation>Invitación rechazada</translation>
    </message>
    <message>
        <source>Couldn&apos;t respond to the invitation</source>
        <translation>No se pudo responder la invitación</translation>
    </message>
</context>
<context>
    <name>LanguageSettings</name>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Choose the app language. It is saved to your account and applies on all your devices.</source>
        <translation>Elige el idioma de la app. Se guarda en tu cuenta y se aplica en todos tus dispositivos.</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Automatic uses the device language (%1). If it is neither Spanish nor English, the app is shown in Spanish.</source>
        <translation>Automático usa el idioma del dispositivo (%1). Si no es español ni inglés, la app se muestra en español.</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Organize your tasks</source>
        <translation>Organiza tus tareas</translation>
    </message>
    <message>
        <source>Explore Zidurez</source>
        <translation>Explora Zidurez</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>See the workspace with demo data.</source>
        <translation>Conoce el espacio con datos de demostración.</translation>
    </message>
    <message>
        <source>Access your tasks and projects.</source>
        <translation>Accede a tus tareas y proyectos.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Resend verification email</source>
        <translation>Reenviar correo de verificación</translation>
    </message>
    <message>
        <source>Enter the demo</source>
        <translation>Entrar a la demo</translation>
    </message>
    <message>
        <source>Verify your email before signing in. Check your inbox and your spam folder.</source>
        <translation>Verifica tu correo antes de iniciar sesión. Revisa tu bandeja de entrada y la carpeta de spam.</translation>
    </message>
    <message>
        <source>Incorrect email or password.</source>
        <translation>Correo o contraseña incorrectos.</translation>
    </message>
    <message>
        <source>This account is deactivated.</source>
        <translation>Esta cuenta está desactivada.</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Mostrar contraseña</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Ocultar contraseña</translation>
    </message>
    <message>
        <source>If the account exists and isn&apos;t verified, we&apos;ve sent you a new email.</source>
        <translation>Si la cuenta existe y no está verificada, te enviamos un correo nuevo.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Forgot your password?</source>
        <translation>¿Olvidaste tu contraseña?</translation>
    </message>
    <message>
        <source>Don’t have an account? Create one</source>
        <translation>¿No tienes cuenta? Crear cuenta</translation>
    </message>
</context>
<context>
    <name>McpConnectionsSettings</name>
    <message>
        <source>Read</source>
        <translation>Lectura</translation>
    </message>
    <message>
        <source>View tasks, documents, groups, sprints, roadmaps, portals and memories.</source>
        <translation>Consultar tareas, documentos, grupos, sprints, roadmaps, portales y memorias.</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tareas</translation>
    </message>
    <message>
        <source>Create and update tasks and subtasks.</source>
        <translation>Crear y actualizar tareas y subtareas.</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
    <message>
        <source>Create and edit documents.</source>
        <translation>Crear y editar documentos.</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>Create and update task groups.</source>
        <translation>Crear y actualizar grupos de tareas.</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>Create, edit, sort and review shared cards.</source>
        <translation>Crear, editar, ordenar y repasar tarjetas compartidas.</translation>
    </message>
    <message>
        <source>Sprints</source>
        <translation>Sprints</translation>
    </message>
    <message>
        <source>Manage sprints and move tasks.</source>
        <translation>Gestionar sprints y mover tareas.</translation>
    </message>
    <message>
        <source>Roadmaps</source>
        <translation>Roadmaps</translation>
    </message>
    <message>
        <source>Create and update roadmaps, phases and publishing.</source>
        <translation>Crear y actualizar roadmaps, fases y publicación.</translation>
    </message>
    <message>
        <source>Portals</source>
        <translation>Portales</translation>
    </message>
    <message>
        <source>Create and update public client portals.</source>
        <translation>Crear y actualizar portales públicos de clientes.</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>View and update personal memory.</source>
        <translation>Consultar y actualizar la memoria personal.</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Create and update notes on workflow items.</source>
        <translation>Crear y actualizar notas en elementos del workflow.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete resources. Use only when necessary.</source>
        <translation>Eliminar recursos. Úsalo solo cuando sea necesario.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Created %1</source>
        <translation>Creada %1</translation>
    </message>
    <message>
        <source>Created recently</source>
        <translation>Creada recientemente</translation>
    </message>
    <message>
        <source>Used %1</source>
        <translation>Usada %1</translation>
    </message>
    <message>
        <source>Not used yet</source>
        <translation>Sin uso todavía</translation>
    </message>
    <message>
        <source>Expires %1</source>
        <translation>Vence %1</translation>
    </message>
    <message>
        <source>Revoke connection</source>
        <translation>Revocar conexión</translation>
    </message>
    <message>
        <source>New connection</source>
        <translation>Nueva conexión</translation>
    </message>
    <message>
        <source>Connection name</source>
        <translation>Nombre de la conexión</translation>
    </message>
    <message>
        <source>E.g. Codex on my laptop</source>
        <translation>Ej. Codex del portátil</translation>
    </message>
    <message>
        <source>Expiration</source>
        <translation>Vencimiento</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Permisos</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Create connection</source>
        <translation>Crear conexión</translation>
    </message>
    <message>
        <source>Creating…</source>
        <translation>Creando…</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the connection.</source>
        <translation>No se pudo crear la conexión.</translation>
    </message>
    <message>
        <source>Connection created</source>
        <translation>Conexión creada</translation>
    </message>
    <message>
        <source>Save this token now. It won&apos;t be shown again.</source>
        <translation>Guarda este token ahora. No volverá a mostrarse.</translation>
    </message>
    <message>
        <source>Copy token</source>
        <translation>Copiar token</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>MCP assistants</source>
        <translation>Asistentes MCP</translation>
    </message>
    <message>
        <source>Connect external assistants to Zidurez with limited permissions. Tokens work like passwords.</source>
        <translation>Conecta asistentes externos a Zidurez con permisos limitados. Los tokens funcionan como contraseñas.</translation>
    </message>
    <message>
        <source>Copy MCP URL</source>
        <translation>Copiar URL MCP</translation>
    </message>
    <message>
        <source>Paste this URL into your assistant as a connector and sign in (OAuth). The token is only needed for clients that ask for a header.</source>
        <translation>Pega esta URL en tu asistente como conector e inicia sesión (OAuth). El token solo hace falta en clientes que piden un encabezado.</translation>
    </message>
    <message>
        <source>Available when you sign in with your account.</source>
        <translation>Disponible al iniciar sesión con tu cuenta.</translation>
    </message>
    <message>
        <source>ACTIVE CONNECTIONS</source>
        <translation>CONEXIONES ACTIVAS</translation>
    </message>
    <message>
        <source>Refresh connections</source>
        <translation>Actualizar conexiones</translation>
    </message>
    <message>
        <source>Loading connections…</source>
        <translation>Cargando conexiones…</translation>
    </message>
    <message>
        <source>No active connections</source>
        <translation>No hay conexiones activas</translation>
    </message>
    <message>
        <source>Create one to connect Codex or another MCP client.</source>
        <translation>Crea una para conectar Codex u otro cliente MCP.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the MCP assistants.</source>
        <translation>No se pudieron consultar los asistentes MCP.</translation>
    </message>
    <message>
        <source>MCP URL copied.</source>
        <translation>URL MCP copiada.</translation>
    </message>
    <message>
        <source>Revoke “%1”</source>
        <translation>Revocar «%1»</translation>
    </message>
    <message>
        <source>This connection will lose access immediately.</source>
        <translation>Esta conexión perderá el acceso inmediatamente.</translation>
    </message>
    <message>
        <source>Yes, revoke</source>
        <translation>Sí, revocar</translation>
    </message>
    <message>
        <source>Connection revoked.</source>
        <translation>Conexión revocada.</translation>
    </message>
    <message>
        <source>Couldn&apos;t revoke the connection.</source>
        <translation>No se pudo revocar la conexión.</translation>
    </message>
</context>
<context>
    <name>McpTokensApi</name>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>No expiration</source>
        <translation>Sin vencimiento</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 días</translation>
    </message>
    <message>
        <source>90 days</source>
        <translation>90 días</translation>
    </message>
    <message>
        <source>1 year</source>
        <translation>1 año</translation>
    </message>
    <message>
        <source>Enter a name of up to 80 characters.</source>
        <translation>Escribe un nombre de hasta 80 caracteres.</translation>
    </message>
    <message>
        <source>The server didn&apos;t return the token. Refresh the list and check your connections.</source>
        <translation>El servidor no devolvió el token. Actualiza la lista y revisa tus conexiones.</translation>
    </message>
    <message>
        <source>Invalid connection.</source>
        <translation>Conexión no válida.</translation>
    </message>
</context>
<context>
    <name>MvAiSignalPill</name>
    <message>
        <source>AI alert: </source>
        <translation>Aviso de IA: </translation>
    </message>
    <message>
        <source>. Press and hold to dismiss</source>
        <translation>. Mantén pulsado para descartar</translation>
    </message>
</context>
<context>
    <name>MvAiSignalViews</name>
    <message>
        <source>Subtask</source>
        <translation>Subtarea</translation>
    </message>
    <message>
        <source>Link copied</source>
        <translation>Enlace copiado</translation>
    </message>
    <message>
        <source>AI alert</source>
        <translation>Aviso de IA</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Go to task</source>
        <translation>Ir a la tarea</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>AI alerts</source>
        <translation>Avisos de IA</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>AI alerts, </source>
        <translation>Avisos de IA, </translation>
    </message>
</context>
<context>
    <name>MvAutosaveIndicator</name>
    <message>
        <source>Not saved</source>
        <translation>Sin guardar</translation>
    </message>
</context>
<context>
    <name>MvChip</name>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
</context>
<context>
    <name>MvComboPanel</name>
    <message>
        <source>Create “%1”</source>
        <translation>Crear «%1»</translation>
    </message>
</context>
<context>
    <name>MvCombobox</name>
    <message>
        <source>Close selector</source>
        <translation>Cerrar selector</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>MvDialog</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>MvListRow</name>
    <message>
        <source>static</source>
        <translation>estático</translation>
    </message>
</context>
<context>
    <name>MvMenu</name>
    <message>
        <source>Close menu</source>
        <translation>Cerrar menú</translation>
    </message>
</context>
<context>
    <name>MvPickers</name>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>MvPressable</name>
    <message>
        <source>selected</source>
        <translation>seleccionado</translation>
    </message>
    <message>
        <source>expanded</source>
        <translation>expandido</translation>
    </message>
    <message>
        <source>collapsed</source>
        <translation>contraído</translation>
    </message>
    <message>
        <source>checked</source>
        <translation>marcado</translation>
    </message>
</context>
<context>
    <name>MvRowStatus</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Guardando</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalle</translation>
    </message>
</context>
<context>
    <name>MvSelect</name>
    <message>
        <source>Select</source>
        <translation>Seleccionar</translation>
    </message>
</context>
<context>
    <name>MvSubtaskProgress</name>
    <message>
        <source>Progress</source>
        <translation>Avance</translation>
    </message>
</context>
<context>
    <name>NativeEditorNotice</name>
    <message>
        <source>This table has malformed cells: its structure is left untouched so nothing breaks.</source>
        <translation>Esta tabla tiene celdas mal formadas: no se cambia su estructura para no estropearla.</translation>
    </message>
    <message>
        <source>Rows joined by a merged cell were moved together.</source>
        <translation>Se movieron juntas las filas unidas por una celda combinada.</translation>
    </message>
    <message>
        <source>Columns joined by a merged cell were moved together.</source>
        <translation>Se movieron juntas las columnas unidas por una celda combinada.</translation>
    </message>
    <message>
        <source>This row is joined to all the others by merged cells: it can’t be moved.</source>
        <translation>Esta fila está unida a todas las demás por celdas combinadas: no se puede mover.</translation>
    </message>
    <message>
        <source>This column is joined to all the others by merged cells: it can’t be moved.</source>
        <translation>Esta columna está unida a todas las demás por celdas combinadas: no se puede mover.</translation>
    </message>
    <message>
        <source>That can’t be done on this table.</source>
        <translation>No se puede hacer en esta tabla.</translation>
    </message>
</context>
<context>
    <name>NativeEditorSettings</name>
    <message>
        <source>Native editor (beta)</source>
        <translation>Editor nativo (beta)</translation>
    </message>
    <message>
        <source>Faster editor without a WebView. Turn it off to go back to the previous one.</source>
        <translation>Editor más rápido, sin WebView. Apágalo para volver al anterior.</translation>
    </message>
</context>
<context>
    <name>NoteBubble</name>
    <message>
        <source>1 new</source>
        <translation>1 nueva</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 nuevas</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>1 new note of %1</source>
        <translation>1 nota nueva de %1</translation>
    </message>
    <message>
        <source>%1 new notes of %2</source>
        <translation>%1 notas nuevas de %2</translation>
    </message>
    <message>
        <source>1 note</source>
        <translation>1 nota</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>%1 notas</translation>
    </message>
    <message>
        <source>Close notes</source>
        <translation>Cerrar notas</translation>
    </message>
</context>
<context>
    <name>NoteReplies</name>
    <message>
        <source>%1 replied to your note</source>
        <translation>%1 respondió tu nota</translation>
    </message>
    <message>
        <source>%1 replied to your note on “%2”</source>
        <translation>%1 respondió tu nota en «%2»</translation>
    </message>
    <message>
        <source>Replies to your notes (%1)</source>
        <translation>Respuestas a tus notas (%1)</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ver</translation>
    </message>
</context>
<context>
    <name>NotesPanel</name>
    <message>
        <source>1 reply</source>
        <translation>1 respuesta</translation>
    </message>
    <message>
        <source>%1 replies</source>
        <translation>%1 respuestas</translation>
    </message>
    <message>
        <source>Show 1 earlier reply</source>
        <translation>Ver 1 respuesta anterior</translation>
    </message>
    <message>
        <source>Show %1 earlier replies</source>
        <translation>Ver %1 respuestas anteriores</translation>
    </message>
    <message>
        <source>Your AI</source>
        <translation>Tu IA</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message>
        <source>%1&apos;s AI</source>
        <translation>IA de %1</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Tú</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Note deleted</source>
        <translation>Nota eliminada</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>editada</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nueva</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Más acciones</translation>
    </message>
    <message>
        <source>Edit note</source>
        <translation>Editar nota</translation>
    </message>
    <message>
        <source>Delete note</source>
        <translation>Eliminar nota</translation>
    </message>
    <message>
        <source>Couldn&apos;t send.</source>
        <translation>No se pudo enviar.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Write your reply…</source>
        <translation>Escribe tu respuesta…</translation>
    </message>
    <message>
        <source>Reply to %1…</source>
        <translation>Responde a %1…</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>Cancelar respuesta</translation>
    </message>
    <message>
        <source>Send reply</source>
        <translation>Enviar respuesta</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Texto de la nota</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Responder</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Close notes</source>
        <translation>Cerrar notas</translation>
    </message>
    <message>
        <source>1 note</source>
        <translation>1 nota</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>%1 notas</translation>
    </message>
    <message>
        <source>1 new</source>
        <translation>1 nueva</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 nuevas</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> desde %1</translation>
    </message>
    <message>
        <source>Refresh and review the notes and possible duplicates before allowing another attempt.</source>
        <translation>Actualiza y revisa las notas y posibles duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>I reviewed it; allow another attempt</source>
        <translation>Ya revisé; permitir otro intento</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>Review the pending actions in Settings before sending.</source>
        <translation>Revisa las acciones pendientes en Configuración antes de enviar.</translation>
    </message>
    <message>
        <source>Retry reading</source>
        <translation>Reintentar lectura</translation>
    </message>
    <message>
        <source>Retry saving</source>
        <translation>Reintentar guardado</translation>
    </message>
    <message>
        <source>Discard unsaved changes</source>
        <translation>Descartar cambios sin guardar</translation>
    </message>
    <message>
        <source>Write a note...</source>
        <translation>Escribe una nota...</translation>
    </message>
    <message>
        <source>Add note</source>
        <translation>Agregar nota</translation>
    </message>
    <message>
        <source>Notes unavailable.</source>
        <translation>Notas no disponibles.</translation>
    </message>
    <message>
        <source>No notes yet.</source>
        <translation>Sin notas todavía.</translation>
    </message>
    <message>
        <source>The note is too long (at most %1 characters).</source>
        <translation>La nota es demasiado larga (máximo %1 caracteres).</translation>
    </message>
    <message>
        <source>Edit again</source>
        <translation>Volver a editar</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Too late to undo: the note was already deleted.</source>
        <translation>Demasiado tarde para deshacer: la nota ya se eliminó.</translation>
    </message>
    <message>
        <source>Your reply to a note</source>
        <translation>Tu respuesta a una nota</translation>
    </message>
    <message>
        <source>Your edit of a note</source>
        <translation>Tu edición de una nota</translation>
    </message>
    <message>
        <source>Your reply couldn&apos;t be sent: the note is no longer available.</source>
        <translation>No se pudo enviar tu respuesta: la nota ya no está disponible.</translation>
    </message>
    <message>
        <source>Your edit couldn&apos;t be saved: the note is no longer available.</source>
        <translation>No se pudo guardar tu edición: la nota ya no está disponible.</translation>
    </message>
    <message>
        <source>Copy text</source>
        <translation>Copiar texto</translation>
    </message>
    <message>
        <source>Discard this text?</source>
        <translation>¿Descartar este texto?</translation>
    </message>
    <message>
        <source>What you typed will be lost.</source>
        <translation>Lo que escribiste se perderá.</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
</context>
<context>
    <name>PasswordReset</name>
    <message>
        <source>Too many attempts. Wait a few minutes and try again.</source>
        <translation>Hiciste demasiados intentos. Espera unos minutos y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>We couldn’t reach Zidurez. Check your connection and try again.</source>
        <translation>No pudimos conectar con Zidurez. Revisa tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Reset your password</source>
        <translation>Restablecer contraseña</translation>
    </message>
    <message>
        <source>Enter your account email and we’ll send you a link to create a new password.</source>
        <translation>Escribe el correo de tu cuenta y te enviaremos un enlace para crear una contraseña nueva.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send link</source>
        <translation>Enviar enlace</translation>
    </message>
    <message>
        <source>Enter a valid email address.</source>
        <translation>Escribe un correo válido.</translation>
    </message>
    <message>
        <source>Check your email</source>
        <translation>Revisa tu correo</translation>
    </message>
    <message>
        <source>If the email exists, we sent you a link to reset it. Open it within the next hour and check your spam folder too.</source>
        <translation>Si el correo existe, te enviamos un enlace para restablecerla. Ábrelo en la próxima hora y revisa también la carpeta de spam.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>PeopleScreen</name>
    <message>
        <source>People</source>
        <translation>Personas</translation>
    </message>
    <message>
        <source>Your private memory of contacts. Only you can see it.</source>
        <translation>Tu memoria privada de contactos. Solo tú la ves.</translation>
    </message>
    <message>
        <source>Vault settings</source>
        <translation>Ajustes de la bóveda</translation>
    </message>
    <message>
        <source>Close vault</source>
        <translation>Cerrar bóveda</translation>
    </message>
    <message>
        <source>Circles</source>
        <translation>Círculos</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Filter people</source>
        <translation>Filtrar personas</translation>
    </message>
    <message>
        <source>Add person</source>
        <translation>Añadir persona</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>No one matches.</source>
        <translation>Ninguna persona coincide.</translation>
    </message>
    <message>
        <source>No people yet.</source>
        <translation>Aún no hay personas.</translation>
    </message>
</context>
<context>
    <name>PrivateFocusReview</name>
    <message>
        <source>Review focus time</source>
        <translation>Revisar tiempo de enfoque</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Session unavailable</source>
        <translation>Sesión no disponible</translation>
    </message>
    <message>
        <source>Duration: </source>
        <translation>Duración: </translation>
    </message>
    <message>
        <source>Time returned to the session.</source>
        <translation>Tiempo devuelto a la sesión.</translation>
    </message>
    <message>
        <source>The receipt confirms the time was logged.</source>
        <translation>El recibo confirma que el tiempo fue registrado.</translation>
    </message>
    <message>
        <source>Return time to the session</source>
        <translation>Devolver tiempo a la sesión</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
</context>
<context>
    <name>RegistrationForm</name>
    <message>
        <source>Enter your name.</source>
        <translation>Escribe tu nombre.</translation>
    </message>
    <message>
        <source>Your name can be up to 100 characters.</source>
        <translation>El nombre puede tener hasta 100 caracteres.</translation>
    </message>
    <message>
        <source>Enter a valid email address.</source>
        <translation>Escribe un correo válido.</translation>
    </message>
    <message>
        <source>Your password must be at least 6 characters.</source>
        <translation>La contraseña debe tener al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crear cuenta</translation>
    </message>
    <message>
        <source>Start organizing your tasks and projects.</source>
        <translation>Empieza a organizar tus tareas y proyectos.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>At least 6 characters.</source>
        <translation>Mínimo 6 caracteres.</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>¿Ya tienes cuenta? Inicia sesión</translation>
    </message>
    <message>
        <source>Check your email</source>
        <translation>Revisa tu correo</translation>
    </message>
    <message>
        <source>Go to sign in</source>
        <translation>Ir a iniciar sesión</translation>
    </message>
    <message>
        <source>Resend email</source>
        <translation>Reenviar correo</translation>
    </message>
    <message>
        <source>Creating account…</source>
        <translation>Creando cuenta…</translation>
    </message>
    <message>
        <source>We sent a link to %1. Open it to verify your account, then sign in. Check your spam folder too.</source>
        <translation>Te enviamos un enlace a %1. Ábrelo para verificar tu cuenta y luego inicia sesión. Revisa también la carpeta de spam.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Creating accounts isn&apos;t available here.</source>
        <translation>Crear cuentas no está disponible aquí.</translation>
    </message>
    <message>
        <source>If the account exists and isn&apos;t verified, we&apos;ve sent you a new email.</source>
        <translation>Si la cuenta existe y no está verificada, te enviamos un correo nuevo.</translation>
    </message>
</context>
<context>
    <name>RemindersSettings</name>
    <message>
        <source>AI alerts</source>
        <translation>Avisos de IA</translation>
    </message>
    <message>
        <source>A notification on this device when an AI needs you or is waiting for your reply.</source>
        <translation>Una notificación en este dispositivo cuando una IA te necesita o espera tu respuesta.</translation>
    </message>
    <message>
        <source>Notify AI alerts</source>
        <translation>Notificar avisos de IA</translation>
    </message>
    <message>
        <source>Only new alerts, once each.</source>
        <translation>Solo los avisos nuevos, una vez cada uno.</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Recordatorios</translation>
    </message>
    <message>
        <source>Due dates, email and notifications at your pace.</source>
        <translation>Vencimientos, correo y notificaciones a tu ritmo.</translation>
    </message>
    <message>
        <source>Your day, on time</source>
        <translation>Tu día, a tiempo</translation>
    </message>
    <message>
        <source>A daily summary of due dates at the time you choose. Push and local alerts are turned on from Zidurez web.</source>
        <translation>Resumen diario de vencimientos a la hora elegida. Push y avisos locales se activan desde Zidurez web.</translation>
    </message>
    <message>
        <source>Email reminders</source>
        <translation>Recordatorios por correo</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Sent to your verified email, even if you don&apos;t open the app.</source>
        <translation>Se envía a tu correo verificado, aunque no abras la app.</translation>
    </message>
    <message>
        <source>What time should we notify you?</source>
        <translation>¿A qué hora te avisamos?</translation>
    </message>
    <message>
        <source>On the day it is due. Notifications use this time zone on all your devices.</source>
        <translation>El mismo día del vencimiento. Los envíos usan esta zona horaria en todos tus dispositivos.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zona horaria</translation>
    </message>
    <message>
        <source>Save reminders</source>
        <translation>Guardar recordatorios</translation>
    </message>
    <message>
        <source>The email service needs to be set up by the administrator.</source>
        <translation>El servicio de correo necesita configuración del administrador.</translation>
    </message>
    <message>
        <source>Verify your email to receive reminders.</source>
        <translation>Verifica tu correo para recibir recordatorios.</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Sign in with your account to set up reminders.</source>
        <translation>Inicia sesión con tu cuenta para configurar recordatorios.</translation>
    </message>
    <message>
        <source>Connect to load and save your reminders.</source>
        <translation>Conéctate para cargar y guardar los recordatorios.</translation>
    </message>
    <message>
        <source>Notification time</source>
        <translation>Hora del aviso</translation>
    </message>
    <message>
        <source>Couldn&apos;t save.</source>
        <translation>No se pudo guardar.</translation>
    </message>
    <message>
        <source>Saved. Daily summary at %1 (%2).</source>
        <translation>Guardado. Resumen diario a las %1 (%2).</translation>
    </message>
</context>
<context>
    <name>ServerOAuth</name>
    <message>
        <source>Provider not available.</source>
        <translation>Proveedor no disponible.</translation>
    </message>
    <message>
        <source>Sign-in with %1 timed out. Tap “Retry”.</source>
        <translation>El acceso con %1 no respondió a tiempo. Pulsa «Reintentar».</translation>
    </message>
    <message>
        <source>You cancelled sign-in with %1.</source>
        <translation>Cancelaste el acceso con %1.</translation>
    </message>
    <message>
        <source>The response from %1 isn’t valid. Sign in again.</source>
        <translation>La respuesta de %1 no es válida. Vuelve a iniciar sesión.</translation>
    </message>
    <message>
        <source>You cancelled sign-in with %1. You can try again.</source>
        <translation>Cancelaste el acceso con %1. Puedes volver a intentarlo.</translation>
    </message>
    <message>
        <source>Check your email to confirm linking your Google account, then tap Continue with Google again.</source>
        <translation>Revisa tu correo para confirmar la vinculación de Google y después vuelve a pulsar Continuar con Google.</translation>
    </message>
    <message>
        <source>Sign-in with %1 isn’t available yet. Use your email and password.</source>
        <translation>El acceso con %1 aún no está disponible. Usa tu correo y contraseña.</translation>
    </message>
    <message>
        <source>A Zidurez account with this email already exists but isn’t verified. Verify the email or sign in with your password.</source>
        <translation>Ya existe una cuenta de Zidurez con este correo sin verificar. Verifica el correo o inicia sesión con tu contraseña.</translation>
    </message>
    <message>
        <source>Apple didn’t share an email address. Remove Zidurez from the apps using your Apple ID, then try again.</source>
        <translation>Apple no compartió un correo. Quita Zidurez de las apps que usan tu Apple ID e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn’t send the email to link Google. Try again later.</source>
        <translation>No se pudo enviar el correo para vincular Google. Inténtalo más tarde.</translation>
    </message>
    <message>
        <source>This account needs its %1 link reviewed. Sign in from Zidurez on the web first.</source>
        <translation>Esta cuenta necesita revisar su vinculación con %1. Accede primero desde Zidurez web.</translation>
    </message>
    <message>
        <source>Sign-in with %1 expired. Tap the button to try again.</source>
        <translation>El acceso con %1 expiró. Pulsa el botón para intentarlo otra vez.</translation>
    </message>
    <message>
        <source>%1 couldn’t complete sign-in. Check your account and try again.</source>
        <translation>%1 no pudo completar el acceso. Revisa tu cuenta e inténtalo otra vez.</translation>
    </message>
</context>
<context>
    <name>SettingsCatalog</name>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Lavender</source>
        <translation>Lavanda</translation>
    </message>
    <message>
        <source>Lilac</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Ámbar</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Turquesa</translation>
    </message>
    <message>
        <source>Sky blue</source>
        <translation>Celeste</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>Índigo</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completados</translation>
    </message>
    <message>
        <source>Icon and color</source>
        <translation>Icono y color</translation>
    </message>
    <message>
        <source>Close appearance picker</source>
        <translation>Cerrar selector de apariencia</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Custom color</source>
        <translation>Color personalizado</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icono</translation>
    </message>
    <message>
        <source>Search: idea, team, time…</source>
        <translation>Buscar: idea, equipo, tiempo…</translation>
    </message>
    <message>
        <source>We couldn&apos;t find that icon. Try another name.</source>
        <translation>No encontramos ese icono. Prueba con otro nombre.</translation>
    </message>
    <message>
        <source>%1 of %2 icons</source>
        <translation>%1 de %2 iconos</translation>
    </message>
    <message>
        <source>Drag to reorder</source>
        <translation>Arrastrar para reordenar</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Por defecto</translation>
    </message>
    <message>
        <source>Icon and color for %1</source>
        <translation>Icono y color de %1</translation>
    </message>
    <message>
        <source>Move %1 up</source>
        <translation>Subir %1</translation>
    </message>
    <message>
        <source>Move %1 down</source>
        <translation>Bajar %1</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>Eliminar %1</translation>
    </message>
    <message>
        <source>Statuses</source>
        <translation>Estados</translation>
    </message>
    <message>
        <source>Shape your workflow stages to the way you work.</source>
        <translation>Adapta las etapas del trabajo a tu manera de avanzar.</translation>
    </message>
    <message>
        <source>Create your first status in this category.</source>
        <translation>Crea tu primer estado en esta categoría.</translation>
    </message>
    <message>
        <source>New status</source>
        <translation>Nuevo estado</translation>
    </message>
    <message>
        <source>Status name</source>
        <translation>Nombre del estado</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar</translation>
    </message>
    <message>
        <source>1 status</source>
        <translation>1 estado</translation>
    </message>
    <message>
        <source>%1 statuses</source>
        <translation>%1 estados</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Tasks with this status will go back to the base status of their category.</source>
        <translation>Las tareas con este estado volverán al estado base de su categoría.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Recordatorios</translation>
    </message>
    <message>
        <source>Statuses</source>
        <translation>Estados</translation>
    </message>
    <message>
        <source>Connections</source>
        <translation>Conexiones</translation>
    </message>
    <message>
        <source>Connect your calendar and manage your assistants’ access.</source>
        <translation>Conecta tu calendario y administra el acceso de tus asistentes.</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papelera</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sincronización</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Cálido</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Frío</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Dark warm</source>
        <translation>Oscuro cálido</translation>
    </message>
    <message>
        <source>GitHub Dark</source>
        <translation>GitHub Dark</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Your space, your way.</source>
        <translation>Tu espacio, a tu manera.</translation>
    </message>
    <message>
        <source>Close settings</source>
        <translation>Cerrar configuración</translation>
    </message>
    <message>
        <source>PREFERENCES</source>
        <translation>PREFERENCIAS</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Preferences apply as soon as you change them.</source>
        <translation>Las preferencias se aplican al cambiarlas.</translation>
    </message>
    <message>
        <source>Saving preferences…</source>
        <translation>Guardando preferencias…</translation>
    </message>
    <message>
        <source>Demo mode · sample data</source>
        <translation>Modo demostración · datos ficticios</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>Active session</source>
        <translation>Sesión activa</translation>
    </message>
    <message>
        <source>Syncing preferences…</source>
        <translation>Sincronizando preferencias…</translation>
    </message>
    <message>
        <source>Some changes are waiting to sync</source>
        <translation>Hay cambios pendientes de sincronización</translation>
    </message>
    <message>
        <source>%1 theme</source>
        <translation>Tema %1</translation>
    </message>
    <message>
        <source>Your appearance and startup preferences.</source>
        <translation>Tu apariencia y preferencias de inicio.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apariencia</translation>
    </message>
    <message>
        <source>Pick the look you like to work in.</source>
        <translation>Elige el ambiente en el que te gusta trabajar.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Adjust the interface zoom and the text size.</source>
        <translation>Ajusta el zoom de la interfaz y el tamaño del texto.</translation>
    </message>
    <message>
        <source>Interface size</source>
        <translation>Tamaño de la interfaz</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>Tamaño del texto</translation>
    </message>
    <message>
        <source>When Zidurez opens</source>
        <translation>Al abrir Zidurez</translation>
    </message>
    <message>
        <source>Choose the view you want to land on.</source>
        <translation>Selecciona la vista que quieres encontrar al entrar.</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>Flujo</translation>
    </message>
    <message>
        <source>Blocks</source>
        <translation>Bloqueos</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Default calendar view</source>
        <translation>Vista inicial del calendario</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message>
        <source>Flow layout on this device</source>
        <translation>Flujo de trabajo en este dispositivo</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Vault</source>
        <translation>Bóveda</translation>
    </message>
    <message>
        <source>selected</source>
        <translation>seleccionado</translation>
    </message>
</context>
<context>
    <name>SettingsSections</name>
    <message>
        <source>Move %1 up</source>
        <translation>Subir %1</translation>
    </message>
    <message>
        <source>Move %1 down</source>
        <translation>Bajar %1</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>Mostrar %1</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Prioridad</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>Assignee</source>
        <translation>Responsable</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tiempo</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Subtasks</source>
        <translation>Subtareas</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>At your pace</source>
        <translation>A tu ritmo</translation>
    </message>
    <message>
        <source>Import settings</source>
        <translation>Importar configuración</translation>
    </message>
    <message>
        <source>Paste the contents of the file you exported earlier.</source>
        <translation>Pega el contenido del archivo que exportaste antes.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Organize your focus space.</source>
        <translation>Organiza tu espacio de concentración.</translation>
    </message>
    <message>
        <source>Board organization</source>
        <translation>Organización del tablero</translation>
    </message>
    <message>
        <source>Kanban subcategories</source>
        <translation>Subcategorías Kanban</translation>
    </message>
    <message>
        <source>Default organization for your groups; each group can have its own shared preference.</source>
        <translation>Organización predeterminada para tus grupos; cada grupo puede tener su propia preferencia compartida.</translation>
    </message>
    <message>
        <source>Card information</source>
        <translation>Información de las tarjetas</translation>
    </message>
    <message>
        <source>Choose what to show and in what order. Use the arrows to move each field.</source>
        <translation>Elige qué mostrar y en qué orden. Usa las flechas para mover cada campo.</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 día</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 días</translation>
    </message>
    <message>
        <source>Fewer days</source>
        <translation>Menos días</translation>
    </message>
    <message>
        <source>More days</source>
        <translation>Más días</translation>
    </message>
    <message>
        <source>Urgency lead time</source>
        <translation>Anticipación de urgencia</translation>
    </message>
    <message>
        <source>How many days ahead to highlight tasks that are about to be due.</source>
        <translation>Cuántos días antes destacar las tareas próximas a vencer.</translation>
    </message>
    <message>
        <source>Personal memory</source>
        <translation>Memoria personal</translation>
    </message>
    <message>
        <source>Personal memory (Beta)</source>
        <translation>Memoria personal (Beta)</translation>
    </message>
    <message>
        <source>Turn on memory and context features.</source>
        <translation>Activa las funciones de memoria y contexto.</translation>
    </message>
    <message>
        <source>Count my AI&apos;s notes as new</source>
        <translation>Contar las notas de mi IA como nuevas</translation>
    </message>
    <message>
        <source>What your AI leaves as a record lights up the notes bubble, just like what other people write.</source>
        <translation>Lo que tu IA deja como registro enciende la burbuja de notas, igual que lo que escriben otras personas.</translation>
    </message>
    <message>
        <source>Couldn&apos;t import. Paste a valid Zidurez settings file.</source>
        <translation>No se pudo importar. Pega un archivo de configuración de Zidurez válido.</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>Take your preferences with you or restore a copy.</source>
        <translation>Lleva tus preferencias contigo o restaura una copia.</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Exportar configuración</translation>
    </message>
    <message>
        <source>Copy your theme and preferences as JSON.</source>
        <translation>Copia tu tema y tus preferencias como JSON.</translation>
    </message>
    <message>
        <source>Copy settings</source>
        <translation>Copiar configuración</translation>
    </message>
    <message>
        <source>Apply the preferences from a file you exported earlier.</source>
        <translation>Aplica las preferencias de un archivo que hayas exportado antes.</translation>
    </message>
    <message>
        <source>Paste settings</source>
        <translation>Pegar configuración</translation>
    </message>
    <message>
        <source>Settings copied to the clipboard.</source>
        <translation>Configuración copiada al portapapeles.</translation>
    </message>
    <message>
        <source>Settings imported. Your preferences are now applied.</source>
        <translation>Configuración importada. Tus preferencias ya están aplicadas.</translation>
    </message>
</context>
<context>
    <name>SharedScreen</name>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>Recurso</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Lector</translation>
    </message>
    <message>
        <source>Admin</source>
        <translation>Administrador</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Commenter</source>
        <translation>Comentarista</translation>
    </message>
    <message>
        <source>A collaborator</source>
        <translation>Un colaborador</translation>
    </message>
</context>
<context>
    <name>SharedTimerController</name>
    <message>
        <source>Another device changed the timer.</source>
        <translation>Otro dispositivo cambió el temporizador.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the timer.</source>
        <translation>No se pudo actualizar el temporizador.</translation>
    </message>
    <message>
        <source>Pomodoro complete</source>
        <translation>Pomodoro completado</translation>
    </message>
    <message>
        <source>How did it go?</source>
        <translation>¿Cómo te fue?</translation>
    </message>
    <message>
        <source>Session finished</source>
        <translation>Sesión terminada</translation>
    </message>
    <message>
        <source>How did it go? Take a %1-min break.</source>
        <translation>¿Cómo te fue? Descansa %1 min.</translation>
    </message>
    <message>
        <source>Break finished</source>
        <translation>Descanso terminado</translation>
    </message>
    <message>
        <source>How did it go? Up next: session %1 of %2.</source>
        <translation>¿Cómo te fue? Sigue la sesión %1 de %2.</translation>
    </message>
</context>
<context>
    <name>SharedTimerPanel</name>
    <message>
        <source>Volume %1%</source>
        <translation>Volumen %1 %</translation>
    </message>
    <message>
        <source>Decrease %1</source>
        <translation>Reducir %1</translation>
    </message>
    <message>
        <source>Increase %1</source>
        <translation>Aumentar %1</translation>
    </message>
    <message>
        <source>Close timer</source>
        <translation>Cerrar temporizador</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>Worked</source>
        <translation>Trabajado</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>Descanso</translation>
    </message>
    <message>
        <source>Break in %1 min</source>
        <translation>Descanso en %1 min</translation>
    </message>
    <message>
        <source>Last session</source>
        <translation>Última sesión</translation>
    </message>
    <message>
        <source>Add tasks</source>
        <translation>Agregar tareas</translation>
    </message>
    <message>
        <source>Search for a task or group…</source>
        <translation>Buscar tarea o grupo…</translation>
    </message>
    <message>
        <source>No matching tasks</source>
        <translation>Sin tareas que coincidan</translation>
    </message>
    <message>
        <source>Add tasks…</source>
        <translation>Agregar tareas…</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>Sincronizado</translation>
    </message>
    <message>
        <source>This device only</source>
        <translation>Solo este dispositivo</translation>
    </message>
    <message>
        <source>Shared across your devices</source>
        <translation>Se comparte entre tus dispositivos</translation>
    </message>
    <message>
        <source>Not shared with your other devices yet</source>
        <translation>Aún no se comparte con tus otros dispositivos</translation>
    </message>
    <message>
        <source>Pomodoro</source>
        <translation>Pomodoro</translation>
    </message>
    <message>
        <source>Stopwatch</source>
        <translation>Cronómetro</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>1 session</source>
        <translation>1 sesión</translation>
    </message>
    <message>
        <source>%1 sessions</source>
        <translation>%1 sesiones</translation>
    </message>
    <message>
        <source>Session %1 of %2</source>
        <translation>Sesión %1 de %2</translation>
    </message>
    <message>
        <source>It stopped because no connected device was left.</source>
        <translation>Se detuvo porque no quedó ningún dispositivo conectado.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sesión</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Sessions</source>
        <translation>Sesiones</translation>
    </message>
    <message>
        <source>Adjust time</source>
        <translation>Ajustar tiempo</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Sonidos</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Ticking</source>
        <translation>Tictac</translation>
    </message>
    <message>
        <source>Session tasks</source>
        <translation>Tareas de la sesión</translation>
    </message>
    <message>
        <source>No tasks assigned</source>
        <translation>Sin tareas asignadas</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>Abrir %1</translation>
    </message>
    <message>
        <source>Remove task</source>
        <translation>Quitar tarea</translation>
    </message>
    <message>
        <source>Timer, %1, %2</source>
        <translation>Temporizador, %1, %2</translation>
    </message>
</context>
<context>
    <name>SharedViews</name>
    <message>
        <source>We couldn’t load the data.</source>
        <translation>No pudimos cargar los datos.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
</context>
<context>
    <name>SimpleSharingDialog</name>
    <message>
        <source>Comment</source>
        <translation>Comentar</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Administrar</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ver</translation>
    </message>
</context>
<context>
    <name>SocialSignIn</name>
    <message>
        <source>Continue with Apple</source>
        <translation>Continuar con Apple</translation>
    </message>
    <message>
        <source>Opening Apple…</source>
        <translation>Abriendo Apple…</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continuar con Google</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>or use your email</source>
        <translation>o con tu correo</translation>
    </message>
    <message>
        <source>Opening Google…</source>
        <translation>Abriendo Google…</translation>
    </message>
</context>
<context>
    <name>StatusIcons</name>
    <message>
        <source>Alert</source>
        <translation>Alerta</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Abajo</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Último</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Go to start</source>
        <translation>Ir al inicio</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Go to end</source>
        <translation>Ir al final</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Arriba</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primero</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Recordatorio</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Silenciar</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Negrita</translation>
    </message>
    <message>
        <source>Bug</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Confirmed date</source>
        <translation>Fecha confirmada</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Rendimiento</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>Checkbox</source>
        <translation>Casilla</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>Mostrar más</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Mostrar menos</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tiempo</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Nube</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Coins</source>
        <translation>Monedas</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columnas</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Pago</translation>
    </message>
    <message>
        <source>Crown</source>
        <translation>Corona</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Base de datos</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>External link</source>
        <translation>Enlace externo</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisión</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Oculto</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>Nuevo archivo</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Fire</source>
        <translation>Fuego</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Nueva carpeta</translation>
    </message>
    <message>
        <source>Branch</source>
        <translation>Rama</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Tablero</translation>
    </message>
    <message>
        <source>Grip</source>
        <translation>Agarre</translation>
    </message>
    <message>
        <source>Vertical grip</source>
        <translation>Agarre vertical</translation>
    </message>
    <message>
        <source>Heading 1</source>
        <translation>Título 1</translation>
    </message>
    <message>
        <source>Heading 2</source>
        <translation>Título 2</translation>
    </message>
    <message>
        <source>Heading 3</source>
        <translation>Título 3</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Bandeja de entrada</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Cursiva</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>Capas</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Diseño</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>Idea</source>
        <translation>Idea</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Lista de tareas</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Lista numerada</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Cargando</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>Unlocked</source>
        <translation>Desbloqueado</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Confirmed email</source>
        <translation>Correo confirmado</translation>
    </message>
    <message>
        <source>Pending email</source>
        <translation>Correo pendiente</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximizar</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menú</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Minus</source>
        <translation>Menos</translation>
    </message>
    <message>
        <source>Moon</source>
        <translation>Luna</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Colores</translation>
    </message>
    <message>
        <source>Side panel</source>
        <translation>Panel lateral</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>On hold</source>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Cita</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>Lanzamiento</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Seguridad</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Verificado</translation>
    </message>
    <message>
        <source>Artificial intelligence</source>
        <translation>Inteligencia artificial</translation>
    </message>
    <message>
        <source>Programming</source>
        <translation>Programación</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Estrella</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>Tachado</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Sol</translation>
    </message>
    <message>
        <source>Sunset</source>
        <translation>Atardecer</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Objetivo</translation>
    </message>
    <message>
        <source>Console</source>
        <translation>Consola</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>Aprobado</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papelera</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Growth</source>
        <translation>Crecimiento</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Persona</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Sin responsable</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Equipo</translation>
    </message>
    <message>
        <source>Workflow</source>
        <translation>Flujo de trabajo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energía</translation>
    </message>
</context>
<context>
    <name>StatusIconsAlt</name>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
</context>
<context>
    <name>SyncReviewObject</name>
    <message>
        <source>your Flow</source>
        <translation>flujo de trabajo</translation>
    </message>
    <message>
        <source>a group</source>
        <translation>grupo</translation>
    </message>
    <message>
        <source>a sprint</source>
        <translation>sprint</translation>
    </message>
    <message>
        <source>a document</source>
        <translation>documento</translation>
    </message>
    <message>
        <source>cards</source>
        <translation>tarjetas</translation>
    </message>
    <message>
        <source>a reply</source>
        <translation>respuesta</translation>
    </message>
    <message>
        <source>a note</source>
        <translation>nota</translation>
    </message>
</context>
<context>
    <name>SyncSettings</name>
    <message>
        <source>Discard this change?</source>
        <translation>¿Descartar este cambio?</translation>
    </message>
    <message>
        <source>Only this change will be lost, and the data from the server will be used.</source>
        <translation>Se perderá solo este cambio y se usarán los datos del servidor.</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Custom status unavailable</source>
        <translation>Estado personalizado no disponible</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>Status unavailable</source>
        <translation>Estado no disponible</translation>
    </message>
    <message>
        <source>the status</source>
        <translation>el estado</translation>
    </message>
    <message>
        <source>a change</source>
        <translation>un cambio</translation>
    </message>
    <message>
        <source>Could not send %1 in %2 after several attempts. It is still saved here.</source>
        <translation>No se pudo enviar %1 en %2 tras varios intentos. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not send %1 after several attempts. It is still saved here.</source>
        <translation>No se pudo enviar %1 tras varios intentos. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not apply %1 in %2: no access or no longer available.</source>
        <translation>No se pudo aplicar %1 en %2: sin acceso o ya no disponible.</translation>
    </message>
    <message>
        <source>Could not apply %1 to an item you no longer have access to.</source>
        <translation>No se pudo aplicar %1 en un elemento al que ya no tienes acceso.</translation>
    </message>
    <message>
        <source>You are offline. Saved changes will wait for a connection.</source>
        <translation>Sin conexión. Los cambios guardados esperan conexión.</translation>
    </message>
    <message>
        <source>Some actions are waiting for review.</source>
        <translation>Hay acciones pendientes de revisión.</translation>
    </message>
    <message>
        <source>Some changes are waiting to sync.</source>
        <translation>Hay cambios pendientes de sincronización.</translation>
    </message>
    <message>
        <source>No pending changes.</source>
        <translation>Sin cambios pendientes.</translation>
    </message>
    <message>
        <source>Real time: disconnected</source>
        <translation>Tiempo real: desconectado</translation>
    </message>
    <message>
        <source>Real time: connecting…</source>
        <translation>Tiempo real: conectando…</translation>
    </message>
    <message>
        <source>Real time: connected</source>
        <translation>Tiempo real: conectado</translation>
    </message>
    <message>
        <source>Real time: reconnecting…</source>
        <translation>Tiempo real: reconectando…</translation>
    </message>
    <message>
        <source>%1 · last event %2 at %3</source>
        <translation>%1 · último evento %2 a las %3</translation>
    </message>
    <message>
        <source>Again</source>
        <translation>Otra vez</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Difícil</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Bien</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Fácil</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Sin dato</translation>
    </message>
    <message>
        <source>a document</source>
        <translation>un documento</translation>
    </message>
    <message>
        <source>a task</source>
        <translation>una tarea</translation>
    </message>
    <message>
        <source>Change to %1 was removed: %2.</source>
        <translation>Cambio en %1 retirado: %2.</translation>
    </message>
    <message>
        <source>no access</source>
        <translation>sin acceso</translation>
    </message>
    <message>
        <source>it no longer exists</source>
        <translation>ya no existe</translation>
    </message>
    <message>
        <source>Focus time to review</source>
        <translation>Tiempo de enfoque por revisar</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duración: %1</translation>
    </message>
    <message>
        <source>Check the receipt to confirm the entry or return the time to the session.</source>
        <translation>Revisa el recibo para confirmar el registro o devolver el tiempo a la sesión.</translation>
    </message>
    <message>
        <source>Review focus time</source>
        <translation>Revisar tiempo de enfoque</translation>
    </message>
    <message>
        <source>Task creation to review</source>
        <translation>Creación de tarea por revisar</translation>
    </message>
    <message>
        <source>Card review to check</source>
        <translation>Repaso de tarjeta por revisar</translation>
    </message>
    <message>
        <source>Untitled task</source>
        <translation>Tarea sin título</translation>
    </message>
    <message>
        <source>Card unavailable</source>
        <translation>Tarjeta no disponible</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>Grupo: %1</translation>
    </message>
    <message>
        <source>%1 visible task with the same title and group</source>
        <translation>%1 tarea visible con el mismo título y grupo</translation>
    </message>
    <message>
        <source>%1 visible tasks with the same title and group</source>
        <translation>%1 tareas visibles con el mismo título y grupo</translation>
    </message>
    <message>
        <source>Rating sent: %1</source>
        <translation>Calificación enviada: %1</translation>
    </message>
    <message>
        <source>Check your tasks for duplicates before allowing another attempt.</source>
        <translation>Revisa las tareas para detectar duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Check the card status before allowing another attempt.</source>
        <translation>Revisa el estado de la tarjeta antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>I reviewed it; allow another attempt</source>
        <translation>Ya revisé; permitir otro intento</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>Addition to</source>
        <translation>Adición</translation>
    </message>
    <message>
        <source>Removal from</source>
        <translation>Retiro</translation>
    </message>
    <message>
        <source>Reorder of</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Clearing of</source>
        <translation>Limpieza</translation>
    </message>
    <message>
        <source>Status change for</source>
        <translation>Cambio de estado</translation>
    </message>
    <message>
        <source>Deletion of</source>
        <translation>Eliminación</translation>
    </message>
    <message>
        <source>Creation of</source>
        <translation>Creación</translation>
    </message>
    <message>
        <source>Change to</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>To review: %1 %2</source>
        <translation>%1 de %2 por revisar</translation>
    </message>
    <message>
        <source>Personal Flow</source>
        <translation>Flujo personal</translation>
    </message>
    <message>
        <source>Resource unavailable</source>
        <translation>Recurso no disponible</translation>
    </message>
    <message>
        <source>Requested status: %1</source>
        <translation>Estado solicitado: %1</translation>
    </message>
    <message>
        <source>Current status: %1</source>
        <translation>Estado actual: %1</translation>
    </message>
    <message>
        <source>Check the result and any duplicates before allowing another attempt.</source>
        <translation>Revisa el resultado y los posibles duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Refresh and check the current status before allowing another attempt.</source>
        <translation>Actualiza y revisa el estado actual antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>The version changed. Refresh and check the resource before allowing another attempt.</source>
        <translation>La versión cambió. Actualiza y revisa el recurso antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Check current Flow</source>
        <translation>Comprobar flujo actual</translation>
    </message>
    <message>
        <source>Tag creation to review</source>
        <translation>Creación de etiqueta por revisar</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Nombre: %1</translation>
    </message>
    <message>
        <source>Requested color</source>
        <translation>Color solicitado</translation>
    </message>
    <message>
        <source>Account: %1</source>
        <translation>Cuenta: %1</translation>
    </message>
    <message>
        <source>Refresh your catalog and check the tags with this name before confirming.</source>
        <translation>Actualiza tu catálogo y revisa las etiquetas con este nombre antes de confirmar.</translation>
    </message>
    <message>
        <source>Could not refresh the catalog. Try again.</source>
        <translation>No se pudo actualizar el catálogo. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>There are no tags with this name in your catalog.</source>
        <translation>No hay etiquetas con este nombre en tu catálogo.</translation>
    </message>
    <message>
        <source>Tags with this name in your catalog:</source>
        <translation>Etiquetas con este nombre en tu catálogo:</translation>
    </message>
    <message>
        <source>The match helps you check the result. Confirm your review to close this action.</source>
        <translation>La coincidencia ayuda a revisar el resultado. Confirma tu revisión para cerrar esta acción.</translation>
    </message>
    <message>
        <source>I reviewed the catalog</source>
        <translation>Ya revisé el catálogo</translation>
    </message>
    <message>
        <source>Refresh catalog</source>
        <translation>Actualizar catálogo</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>Could not sync</source>
        <translation>No se pudo sincronizar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard change</source>
        <translation>Descartar cambio</translation>
    </message>
    <message>
        <source>Pending document change</source>
        <translation>Cambio de documento pendiente</translation>
    </message>
    <message>
        <source>Pending task change</source>
        <translation>Cambio de tarea pendiente</translation>
    </message>
    <message>
        <source>Saved on this device; waiting to sync.</source>
        <translation>Guardado en este dispositivo; espera sincronización.</translation>
    </message>
    <message>
        <source>Changes to review</source>
        <translation>Cambios por revisar</translation>
    </message>
    <message>
        <source>The server version changed while you were editing.</source>
        <translation>La versión del servidor cambió mientras editabas.</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Compare versions</source>
        <translation>Comparar versiones</translation>
    </message>
    <message>
        <source>Server version · revision %1</source>
        <translation>Versión del servidor · revisión %1</translation>
    </message>
    <message>
        <source>Draft saved on this device</source>
        <translation>Borrador guardado en este dispositivo</translation>
    </message>
    <message>
        <source>Copy draft</source>
        <translation>Copiar borrador</translation>
    </message>
    <message>
        <source>Reload remote</source>
        <translation>Recargar remoto</translation>
    </message>
    <message>
        <source>Reapply draft</source>
        <translation>Reaplicar borrador</translation>
    </message>
    <message>
        <source>Could not load an authorized version. Refresh and try again.</source>
        <translation>No se pudo cargar una versión autorizada. Actualiza e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Could not complete. Refresh the comparison.</source>
        <translation>No se pudo completar. Actualiza la comparación.</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Sin especificar</translation>
    </message>
    <message>
        <source>Date: </source>
        <translation>Fecha: </translation>
    </message>
    <message>
        <source>Time: </source>
        <translation>Hora: </translation>
    </message>
    <message>
        <source>Time zone: </source>
        <translation>Zona: </translation>
    </message>
    <message>
        <source>Duration (minutes): </source>
        <translation>Duración (minutos): </translation>
    </message>
    <message>
        <source>Schedule to review</source>
        <translation>Horario por revisar</translation>
    </message>
    <message>
        <source>Requested schedule</source>
        <translation>Horario solicitado</translation>
    </message>
    <message>
        <source>Your intent is still saved on this device. The task is not available for review.</source>
        <translation>Tu intención sigue guardada en este dispositivo. La tarea no está disponible para revisión.</translation>
    </message>
    <message>
        <source>Refresh the task to compare the schedule before deciding.</source>
        <translation>Actualiza la tarea para comparar el horario antes de decidir.</translation>
    </message>
    <message>
        <source>Current schedule</source>
        <translation>Horario actual</translation>
    </message>
    <message>
        <source>The match helps you check the result. Confirm your decision to close the review.</source>
        <translation>La coincidencia ayuda a revisar el resultado. Confirma tu decisión para cerrar la revisión.</translation>
    </message>
    <message>
        <source>Archive review</source>
        <translation>Archivar revisión</translation>
    </message>
    <message>
        <source>Refresh schedule</source>
        <translation>Actualizar horario</translation>
    </message>
    <message>
        <source>Use current schedule</source>
        <translation>Usar horario actual</translation>
    </message>
    <message>
        <source>Apply my schedule</source>
        <translation>Aplicar mi programación</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sincronización</translation>
    </message>
    <message>
        <source>Changes saved on this device</source>
        <translation>Cambios guardados en este dispositivo</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>There are no actions to review.</source>
        <translation>No hay acciones por revisar.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Couldn&apos;t create an item</source>
        <translation>No se pudo crear un elemento</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the task &quot;%1&quot;</source>
        <translation>No se pudo crear la tarea «%1»</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the group &quot;%1&quot;</source>
        <translation>No se pudo crear el grupo «%1»</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the sprint &quot;%1&quot;</source>
        <translation>No se pudo crear el sprint «%1»</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the document &quot;%1&quot;</source>
        <translation>No se pudo crear el documento «%1»</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>your note</source>
        <translation>tu nota</translation>
    </message>
    <message>
        <source>your note on %1</source>
        <translation>tu nota en %1</translation>
    </message>
    <message>
        <source>your reply</source>
        <translation>tu respuesta</translation>
    </message>
    <message>
        <source>your reply on %1</source>
        <translation>tu respuesta en %1</translation>
    </message>
    <message>
        <source>what you typed in %1</source>
        <translation>lo que escribiste en %1</translation>
    </message>
    <message>
        <source>what you typed in a task</source>
        <translation>lo que escribiste en una tarea</translation>
    </message>
    <message>
        <source>what you typed in a document</source>
        <translation>lo que escribiste en un documento</translation>
    </message>
    <message>
        <source>you no longer have access</source>
        <translation>ya no tienes acceso</translation>
    </message>
    <message>
        <source>Couldn&apos;t save %1: %2.</source>
        <translation>No se pudo guardar %1: %2.</translation>
    </message>
    <message>
        <source>It&apos;s kept in Settings → Sync.</source>
        <translation>Se conserva en Configuración → Sincronización.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save %1 drafts you typed. They&apos;re kept in Settings → Sync.</source>
        <translation>No se pudieron guardar %1 borradores que escribiste. Se conservan en Configuración → Sincronización.</translation>
    </message>
    <message>
        <source>Something you typed couldn&apos;t be saved on the server. Copy it or discard it below.</source>
        <translation>Algo que escribiste no se pudo guardar en el servidor. Cópialo o descártalo abajo.</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Discard this draft?</source>
        <translation>¿Descartar este borrador?</translation>
    </message>
    <message>
        <source>What you typed will be lost.</source>
        <translation>Lo que escribiste se perderá.</translation>
    </message>
    <message>
        <source>Draft that couldn&apos;t be saved</source>
        <translation>Borrador que no se pudo guardar</translation>
    </message>
    <message>
        <source>Discard draft</source>
        <translation>Descartar borrador</translation>
    </message>
    <message>
        <source>The item is no longer available, so its notes can&apos;t be checked. Copy the text if you still need it.</source>
        <translation>El elemento ya no está disponible, así que sus notas no se pueden revisar. Copia el texto si aún lo necesitas.</translation>
    </message>
    <message>
        <source>Open the item&apos;s notes and check them before allowing another attempt.</source>
        <translation>Abre las notas del elemento y revísalas antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Copy text</source>
        <translation>Copiar texto</translation>
    </message>
    <message>
        <source>Discard this note?</source>
        <translation>¿Descartar esta nota?</translation>
    </message>
    <message>
        <source>The server can&apos;t accept %1 in %2: it&apos;s too large to send. It is still saved here.</source>
        <translation>El servidor no puede aceptar %1 en %2: es demasiado grande para enviarlo. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>The server can&apos;t accept %1: it&apos;s too large to send. It is still saved here.</source>
        <translation>El servidor no puede aceptar %1: es demasiado grande para enviarlo. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not send %1 in %2: the server ended the connection each time it was sent. It is still saved here.</source>
        <translation>No se pudo enviar %1 en %2: el servidor cortó la conexión cada vez que se envió. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not send %1: the server ended the connection each time it was sent. It is still saved here.</source>
        <translation>No se pudo enviar %1: el servidor cortó la conexión cada vez que se envió. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Start a new record of changes?</source>
        <translation>¿Empezar un registro de cambios nuevo?</translation>
    </message>
    <message>
        <source>The unreadable one stays in the data folder. Changes it held that never reached the server won&apos;t be sent.</source>
        <translation>El ilegible se queda en la carpeta de datos. Los cambios que guardaba y nunca llegaron al servidor no se enviarán.</translation>
    </message>
    <message>
        <source>Set aside and start again</source>
        <translation>Apartarlo y empezar de nuevo</translation>
    </message>
    <message>
        <source>Local changes couldn&apos;t be recovered</source>
        <translation>No se pudieron recuperar los cambios locales</translation>
    </message>
    <message>
        <source>The record of the changes saved on this device can&apos;t be read, so nothing you change can be saved here. You can set it aside and start a new one: it stays as a file in the data folder.</source>
        <translation>No se puede leer el registro de los cambios guardados en este dispositivo, así que nada de lo que cambies se puede guardar aquí. Puedes apartarlo y empezar uno nuevo: se queda como archivo en la carpeta de datos.</translation>
    </message>
    <message>
        <source>The unreadable record of changes was set aside as %1 in the data folder; a new one was started.</source>
        <translation>El registro de cambios ilegible se apartó como %1 en la carpeta de datos; se empezó uno nuevo.</translation>
    </message>
    <message>
        <source>The server refused %1 in %2. It is still saved here.</source>
        <translation>El servidor rechazó %1 en %2. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>The server refused %1. It is still saved here.</source>
        <translation>El servidor rechazó %1. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not send %1 in %2: the task&apos;s owner changed or could not be confirmed. It is still saved here.</source>
        <translation>No se pudo enviar %1 en %2: el propietario de la tarea cambió o no se pudo confirmar. Sigue guardado aquí.</translation>
    </message>
    <message>
        <source>Could not send %1: the task&apos;s owner changed or could not be confirmed. It is still saved here.</source>
        <translation>No se pudo enviar %1: el propietario de la tarea cambió o no se pudo confirmar. Sigue guardado aquí.</translation>
    </message>
</context>
<context>
    <name>TaskBulkActions</name>
    <message>
        <source> (Copy)</source>
        <translation> (Copia)</translation>
    </message>
    <message>
        <source>1 task %1</source>
        <translation>1 tarea %1</translation>
    </message>
    <message>
        <source>%1 tasks %2</source>
        <translation>%1 tareas %2</translation>
    </message>
    <message>
        <source>%1 changed since, left untouched</source>
        <translation>%1 cambiadas después, sin tocar</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>%1 sin cambios</translation>
    </message>
    <message>
        <source>1 skipped (no permission or unavailable)</source>
        <translation>1 omitida (sin permiso o no disponible)</translation>
    </message>
    <message>
        <source>%1 skipped (no permission or unavailable)</source>
        <translation>%1 omitidas (sin permiso o no disponible)</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 con error: %2</translation>
    </message>
    <message>
        <source>1 item that isn&apos;t a task left unchanged</source>
        <translation>1 elemento que no es tarea sin cambios</translation>
    </message>
    <message>
        <source>%1 items that aren&apos;t tasks left unchanged</source>
        <translation>%1 elementos que no son tareas sin cambios</translation>
    </message>
</context>
<context>
    <name>TaskBulkMenu</name>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>1 task selected</source>
        <translation>1 tarea seleccionada</translation>
    </message>
    <message>
        <source>%1 tasks selected</source>
        <translation>%1 tareas seleccionadas</translation>
    </message>
    <message>
        <source>Tasks only · </source>
        <translation>Solo tareas · </translation>
    </message>
    <message>
        <source>1 other item left unchanged</source>
        <translation>1 elemento más sin cambios</translation>
    </message>
    <message>
        <source>%1 other items left unchanged</source>
        <translation>%1 elementos más sin cambios</translation>
    </message>
    <message>
        <source>Copied for AI: </source>
        <translation>Copiado para IA: </translation>
    </message>
    <message>
        <source>1 task</source>
        <translation>1 tarea</translation>
    </message>
    <message>
        <source>%1 tasks</source>
        <translation>%1 tareas</translation>
    </message>
    <message>
        <source> (tasks only)</source>
        <translation> (solo tareas)</translation>
    </message>
    <message>
        <source>completed</source>
        <comment>one task</comment>
        <translation>completada</translation>
    </message>
    <message>
        <source>completed</source>
        <comment>several tasks</comment>
        <translation>completadas</translation>
    </message>
    <message>
        <source>reopened</source>
        <comment>one task</comment>
        <translation>reabierta</translation>
    </message>
    <message>
        <source>reopened</source>
        <comment>several tasks</comment>
        <translation>reabiertas</translation>
    </message>
    <message>
        <source>updated</source>
        <comment>one task</comment>
        <translation>actualizada</translation>
    </message>
    <message>
        <source>updated</source>
        <comment>several tasks</comment>
        <translation>actualizadas</translation>
    </message>
    <message>
        <source>duplicated</source>
        <comment>one task</comment>
        <translation>duplicada</translation>
    </message>
    <message>
        <source>duplicated</source>
        <comment>several tasks</comment>
        <translation>duplicadas</translation>
    </message>
    <message>
        <source>moved</source>
        <comment>one task</comment>
        <translation>movida</translation>
    </message>
    <message>
        <source>moved</source>
        <comment>several tasks</comment>
        <translation>movidas</translation>
    </message>
    <message>
        <source>moved to trash</source>
        <comment>one task</comment>
        <translation>enviada a la papelera</translation>
    </message>
    <message>
        <source>moved to trash</source>
        <comment>several tasks</comment>
        <translation>enviadas a la papelera</translation>
    </message>
    <message>
        <source>reverted</source>
        <comment>one task</comment>
        <translation>revertida</translation>
    </message>
    <message>
        <source>reverted</source>
        <comment>several tasks</comment>
        <translation>revertidas</translation>
    </message>
    <message>
        <source>Reopen</source>
        <translation>Reabrir</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Completar</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Urgency</source>
        <translation>Urgencia</translation>
    </message>
    <message>
        <source>Set date…</source>
        <translation>Asignar fecha…</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicar</translation>
    </message>
    <message>
        <source>Position in group</source>
        <translation>Posición en el grupo</translation>
    </message>
    <message>
        <source>Add note</source>
        <translation>Agregar nota</translation>
    </message>
    <message>
        <source>Copy for AI</source>
        <translation>Copiar para IA</translation>
    </message>
    <message>
        <source>Remove from selection</source>
        <translation>Quitar de la selección</translation>
    </message>
    <message>
        <source>Move to trash</source>
        <translation>Enviar a papelera</translation>
    </message>
    <message>
        <source>Set date</source>
        <translation>Asignar fecha</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Colocar de primeras</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Mandar de últimas</translation>
    </message>
</context>
<context>
    <name>TaskContextMenu</name>
    <message>
        <source>New task</source>
        <translation>Nueva tarea</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the task</source>
        <translation>No se pudo crear la tarea</translation>
    </message>
    <message>
        <source>Task duplicated</source>
        <translation>Tarea duplicada</translation>
    </message>
    <message>
        <source>Couldn&apos;t duplicate the task</source>
        <translation>No se pudo duplicar la tarea</translation>
    </message>
    <message>
        <source>Copied for AI</source>
        <translation>Copiado para IA</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítica</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Moved to trash</source>
        <translation>Enviada a la papelera</translation>
    </message>
    <message>
        <source>Couldn&apos;t move to trash</source>
        <translation>No se pudo enviar a la papelera</translation>
    </message>
    <message>
        <source>Open in new tab</source>
        <translation>Abrir en pestaña nueva</translation>
    </message>
    <message>
        <source>Open in new window</source>
        <translation>Abrir en ventana nueva</translation>
    </message>
    <message>
        <source>Reopen</source>
        <translation>Reabrir</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Completar</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Urgency</source>
        <translation>Urgencia</translation>
    </message>
    <message>
        <source>Set date…</source>
        <translation>Asignar fecha…</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicar</translation>
    </message>
    <message>
        <source>Position in group</source>
        <translation>Posición en el grupo</translation>
    </message>
    <message>
        <source>Go to Focus</source>
        <translation>Ir a Focus</translation>
    </message>
    <message>
        <source>Add note</source>
        <translation>Agregar nota</translation>
    </message>
    <message>
        <source>Copy for AI</source>
        <translation>Copiar para IA</translation>
    </message>
    <message>
        <source>Remove from selection</source>
        <translation>Quitar de la selección</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Seleccionar</translation>
    </message>
    <message>
        <source>Move to trash</source>
        <translation>Enviar a papelera</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Colocar de primera</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Mandar de último</translation>
    </message>
    <message>
        <source>Add task above</source>
        <translation>Crear tarea arriba</translation>
    </message>
    <message>
        <source>Add task below</source>
        <translation>Crear tarea abajo</translation>
    </message>
</context>
<context>
    <name>TaskSignalGroup</name>
    <message>
        <source>Needs you</source>
        <translation>Te necesita</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Trabajando</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>TaskSignalKind</name>
    <message>
        <source>Needs you · review</source>
        <translation>Te necesita · revisar</translation>
    </message>
    <message>
        <source>Needs you · reply</source>
        <translation>Te necesita · respuesta</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Trabajando</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Responder</translation>
    </message>
</context>
<context>
    <name>TaskSignalsController</name>
    <message>
        <source>Couldn&apos;t dismiss the alert.</source>
        <translation>No se pudo descartar el aviso.</translation>
    </message>
</context>
<context>
    <name>TaskStatusButtonTexts</name>
    <message>
        <source>This status change isn’t allowed.</source>
        <translation>Este cambio de estado no está permitido.</translation>
    </message>
    <message>
        <source>Couldn’t change the status.</source>
        <translation>No se pudo cambiar el estado.</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>Estado: </translation>
    </message>
</context>
<context>
    <name>TaskStatusTexts</name>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
</context>
<context>
    <name>TaskWindow</name>
    <message>
        <source>Your session changed. Reopen the task.</source>
        <translation>La sesión cambió; vuelve a abrir la tarea.</translation>
    </message>
    <message>
        <source>The task changed in another window. Check the value and try again.</source>
        <translation>La tarea cambió en otra ventana. Revisa el dato y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>This task is no longer available.</source>
        <translation>Esta tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>This window can’t modify another task.</source>
        <translation>Esta ventana no puede modificar otra tarea.</translation>
    </message>
    <message>
        <source>Operation not available in this window.</source>
        <translation>Operación no disponible en esta ventana.</translation>
    </message>
    <message>
        <source>Action not available in this window.</source>
        <translation>Acción no disponible en esta ventana.</translation>
    </message>
    <message>
        <source>Read not available in this window.</source>
        <translation>Lectura no disponible en esta ventana.</translation>
    </message>
    <message>
        <source>Couldn’t apply the change.</source>
        <translation>No se pudo aplicar el cambio.</translation>
    </message>
    <message>
        <source>The main window isn’t responding. The change wasn’t saved.</source>
        <translation>La ventana principal no responde; el cambio no se guardó.</translation>
    </message>
    <message>
        <source>Couldn’t save.</source>
        <translation>No se pudo guardar.</translation>
    </message>
    <message>
        <source>Couldn’t read the data.</source>
        <translation>No se pudo leer el dato.</translation>
    </message>
    <message>
        <source>This action is done from the main window.</source>
        <translation>Esta acción se hace desde la ventana principal.</translation>
    </message>
    <message>
        <source>A change is still being saved. Wait a moment.</source>
        <translation>Todavía se está guardando un cambio. Espera un momento.</translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Sync data</source>
        <translation>Sincronizar datos</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Account of %1</source>
        <translation>Cuenta de %1</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Open in new window</source>
        <translation>Abrir en ventana nueva</translation>
    </message>
</context>
<context>
    <name>TrashSettings</name>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>Borrar definitivamente</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papelera</translation>
    </message>
    <message>
        <source>Tasks sent to the trash can be restored or deleted forever.</source>
        <translation>Las tareas enviadas a la papelera se pueden restaurar o borrar para siempre.</translation>
    </message>
    <message>
        <source>Tasks in the trash</source>
        <translation>Tareas en la papelera</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>The trash is empty.</source>
        <translation>La papelera está vacía.</translation>
    </message>
    <message>
        <source>Task restored</source>
        <translation>Tarea restaurada</translation>
    </message>
    <message>
        <source>Couldn&apos;t restore the task</source>
        <translation>No se pudo restaurar la tarea</translation>
    </message>
    <message>
        <source>%1 will be deleted forever. This can&apos;t be undone.</source>
        <translation>Se borrará %1 para siempre. Esta acción no se puede deshacer.</translation>
    </message>
    <message>
        <source>Task deleted permanently</source>
        <translation>Tarea borrada definitivamente</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the task</source>
        <translation>No se pudo borrar la tarea</translation>
    </message>
</context>
<context>
    <name>UiZoomDock</name>
    <message>
        <source>Zoom out</source>
        <translation>Reducir zoom</translation>
    </message>
    <message>
        <source>Reset zoom to 100%</source>
        <translation>Restablecer zoom a 100 %</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Aumentar zoom</translation>
    </message>
</context>
<context>
    <name>UrgentTasks</name>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Mañana</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>Hace %1 días</translation>
    </message>
    <message>
        <source>In %1 days</source>
        <translation>En %1 días</translation>
    </message>
</context>
<context>
    <name>UrgentTasksFab</name>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Open task</source>
        <translation>Abrir tarea</translation>
    </message>
    <message>
        <source>Urgent tasks</source>
        <translation>Tareas urgentes</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Vencidas</translation>
    </message>
    <message>
        <source>Upcoming</source>
        <translation>Próximas</translation>
    </message>
    <message>
        <source>1 overdue</source>
        <translation>1 vencida</translation>
    </message>
    <message>
        <source>%1 overdue</source>
        <translation>%1 vencidas</translation>
    </message>
    <message>
        <source>1 upcoming</source>
        <translation>1 próxima</translation>
    </message>
    <message>
        <source>%1 upcoming</source>
        <translation>%1 próximas</translation>
    </message>
    <message>
        <source>. Open list</source>
        <translation>. Abrir lista</translation>
    </message>
    <message>
        <source>Urgent</source>
        <translation>Urgentes</translation>
    </message>
    <message>
        <source>Close urgent tasks</source>
        <translation>Cerrar tareas urgentes</translation>
    </message>
</context>
<context>
    <name>WebAuth</name>
    <message>
        <source>The sign-in window was closed.</source>
        <translation>Se cerró la ventana de acceso.</translation>
    </message>
    <message>
        <source>The sign-in address isn’t valid.</source>
        <translation>La dirección de acceso no es válida.</translation>
    </message>
    <message>
        <source>The browser could not be opened.</source>
        <translation>No se pudo abrir el navegador.</translation>
    </message>
</context>
<context>
    <name>WebAuthenticator</name>
    <message>
        <source>Browser sign-in isn’t available on this device.</source>
        <translation>El acceso por navegador no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>A sign-in is already in progress. Finish or close it before trying again.</source>
        <translation>Ya hay un acceso en curso. Termínalo o ciérralo antes de volver a intentarlo.</translation>
    </message>
    <message>
        <source>Couldn’t open the sign-in window. Try again.</source>
        <translation>No se pudo abrir la ventana de acceso. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>The sign-in response isn’t valid.</source>
        <translation>La respuesta del acceso no es válida.</translation>
    </message>
</context>
<context>
    <name>WindowChrome</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Pantalla completa</translation>
    </message>
</context>
<context>
    <name>WorkflowEntryActions</name>
    <message>
        <source>Couldn’t update Flow.</source>
        <translation>No se pudo actualizar el flujo.</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>This item is no longer available.</source>
        <translation>Este elemento ya no está disponible.</translation>
    </message>
    <message>
        <source>Group: </source>
        <translation>Grupo: </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Mover arriba</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Mover abajo</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Actions for %1</source>
        <translation>Acciones de %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>WorkflowEntryStatus</name>
    <message>
        <source>Task completed and removed from Flow</source>
        <translation>Tarea completada y quitada del flujo</translation>
    </message>
    <message>
        <source>Sprint completed and removed from Flow</source>
        <translation>Sprint completado y quitado del flujo</translation>
    </message>
    <message>
        <source>Group completed and removed from Flow</source>
        <translation>Grupo completado y quitado del flujo</translation>
    </message>
    <message>
        <source>Document completed and removed from Flow</source>
        <translation>Documento completado y quitado del flujo</translation>
    </message>
    <message>
        <source>Item completed and removed from Flow</source>
        <translation>Elemento completado y quitado del flujo</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Couldn’t undo.</source>
        <translation>No se pudo deshacer.</translation>
    </message>
    <message>
        <source>Couldn’t remove the item from Flow.</source>
        <translation>No se pudo quitar del flujo.</translation>
    </message>
    <message>
        <source>Couldn’t change the status.</source>
        <translation>No se pudo cambiar el estado.</translation>
    </message>
    <message>
        <source>This status change isn’t allowed.</source>
        <translation>Este cambio de estado no está permitido.</translation>
    </message>
    <message>
        <source>Completed and removed from Flow</source>
        <translation>Completada y quitada del flujo</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
</context>
<context>
    <name>WorkflowPage</name>
    <message>
        <source>On the radar</source>
        <translation>En el radar</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>%1, %2 of %3 %4</source>
        <translation>%1, %2 de %3 %4</translation>
    </message>
    <message>
        <source>item</source>
        <translation>elemento</translation>
    </message>
    <message>
        <source>items</source>
        <translation>elementos</translation>
    </message>
    <message>
        <source>%1, %2 %3</source>
        <translation>%1, %2 %3</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>1 item in order</source>
        <translation>1 elemento en orden</translation>
    </message>
    <message>
        <source>%1 items in order</source>
        <translation>%1 elementos en orden</translation>
    </message>
    <message>
        <source>This sprint is no longer available or you don’t have permission.</source>
        <translation>Este sprint ya no está disponible o no tienes permiso.</translation>
    </message>
    <message>
        <source>This group is no longer available or you don’t have permission.</source>
        <translation>Este grupo ya no está disponible o no tienes permiso.</translation>
    </message>
    <message>
        <source>This document is no longer available or you don’t have permission.</source>
        <translation>Este documento ya no está disponible o no tienes permiso.</translation>
    </message>
    <message>
        <source>This item is no longer available or you don’t have permission.</source>
        <translation>Este elemento ya no está disponible o no tienes permiso.</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>Hace %1 días</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Mañana</translation>
    </message>
    <message>
        <source>In %1 days</source>
        <translation>En %1 días</translation>
    </message>
    <message>
        <source>Review pending Flow change</source>
        <translation>Revisar cambio pendiente del flujo</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Couldn’t reorder Flow.</source>
        <translation>No se pudo ordenar el flujo.</translation>
    </message>
    <message>
        <source>Couldn’t move the item in Flow.</source>
        <translation>No se pudo mover en el flujo.</translation>
    </message>
    <message>
        <source>Move to %1</source>
        <translation>Mover a %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Clear Flow?</source>
        <translation>¿Limpiar flujo de trabajo?</translation>
    </message>
    <message>
        <source>All links in your Flow will be removed, including ones that aren’t shown. Your tasks, documents, groups, and sprints will be kept.</source>
        <translation>Se quitarán todos los enlaces de tu flujo, incluidos los que no se muestran. Las tareas, documentos, grupos y sprints se conservarán.</translation>
    </message>
    <message>
        <source>Clear Flow</source>
        <translation>Limpiar flujo</translation>
    </message>
    <message>
        <source>Couldn’t clear Flow.</source>
        <translation>No se pudo limpiar el flujo.</translation>
    </message>
    <message>
        <source>There are no items in your Flow.</source>
        <translation>No hay elementos en tu flujo de trabajo.</translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation>1 seleccionado</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 seleccionados</translation>
    </message>
    <message>
        <source>Drag the handle to move them together</source>
        <translation>Arrastra el asa para moverlos juntos</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>No tasks</source>
        <translation>Sin tareas</translation>
    </message>
    <message>
        <source>%1 of %2 subtasks completed</source>
        <translation>%1 de %2 subtareas completadas</translation>
    </message>
    <message>
        <source>%1 of %2 tasks completed</source>
        <translation>%1 de %2 tareas completadas</translation>
    </message>
    <message>
        <source>%1/%2 tasks · %3%</source>
        <translation>%1/%2 tareas · %3%</translation>
    </message>
    <message>
        <source>Collapse all subtasks</source>
        <translation>Plegar todas las subtareas</translation>
    </message>
    <message>
        <source>Expand all subtasks</source>
        <translation>Desplegar todas las subtareas</translation>
    </message>
    <message>
        <source>Show subtasks</source>
        <translation>Mostrar subtareas</translation>
    </message>
    <message>
        <source>Subtasks</source>
        <translation>Subtareas</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Notes for %1</source>
        <translation>Notas de %1</translation>
    </message>
    <message>
        <source>No content</source>
        <translation>Sin contenido</translation>
    </message>
    <message>
        <source>Reorder %1. Use Alt and the arrow keys to move</source>
        <translation>Reordenar %1. Alt y flechas para mover</translation>
    </message>
    <message>
        <source>Reordering unavailable</source>
        <translation>Ordenación no disponible</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Vencimiento</translation>
    </message>
    <message>
        <source>Status / Actions</source>
        <translation>Estado / Acciones</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Acciones</translation>
    </message>
    <message>
        <source>Drag here what you want to keep an eye on</source>
        <translation>Arrastra aquí lo que quieras vigilar</translation>
    </message>
    <message>
        <source>Drag here what you’re working on</source>
        <translation>Arrastra aquí lo que estés trabajando</translation>
    </message>
    <message>
        <source>To watch, without working on it</source>
        <translation>Para vigilar, sin trabajar en ello</translation>
    </message>
    <message>
        <source>On the radar, 0 items</source>
        <translation>En el radar, 0 elementos</translation>
    </message>
    <message>
        <source>Couldn’t save the sections.</source>
        <translation>No se pudieron guardar las secciones.</translation>
    </message>
    <message>
        <source>Couldn’t save the columns.</source>
        <translation>No se pudieron guardar las columnas.</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Secciones</translation>
    </message>
    <message>
        <source>Show or hide tables</source>
        <translation>Mostrar u ocultar tablas</translation>
    </message>
    <message>
        <source>Group / Sprint</source>
        <translation>Grupo / Sprint</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columnas</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Zen mode</source>
        <translation>Modo Zen</translation>
    </message>
    <message>
        <source>All sprints</source>
        <translation>Todos los sprints</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Permitidos</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Excluidos</translation>
    </message>
    <message>
        <source>Search project</source>
        <translation>Buscar proyecto</translation>
    </message>
    <message>
        <source>Hide the checked groups and show the rest.</source>
        <translation>Ocultar los grupos marcados y mostrar el resto.</translation>
    </message>
    <message>
        <source>Show only the checked groups. With no selection, all groups are shown.</source>
        <translation>Mostrar solo los grupos marcados. Sin selección se muestran todos.</translation>
    </message>
    <message>
        <source>Group filter</source>
        <translation>Filtro de grupos</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>Exclude: %1</source>
        <translation>Excluir: %1</translation>
    </message>
    <message>
        <source>1 group selected</source>
        <translation>1 grupo seleccionado</translation>
    </message>
    <message>
        <source>%1 groups selected</source>
        <translation>%1 grupos seleccionados</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>Flujo de Trabajo</translation>
    </message>
    <message>
        <source>Work order</source>
        <translation>Orden de trabajo</translation>
    </message>
    <message>
        <source>Some documents aren’t shown because their groups are unavailable.</source>
        <translation>Algunos documentos no se muestran porque sus grupos no están disponibles.</translation>
    </message>
    <message>
        <source>Show fewer tasks</source>
        <translation>Ver menos tareas</translation>
    </message>
    <message>
        <source>Show more tasks</source>
        <translation>Ver más tareas</translation>
    </message>
    <message>
        <source>Hide timer</source>
        <translation>Ocultar temporizador</translation>
    </message>
    <message>
        <source>Show timer</source>
        <translation>Mostrar temporizador</translation>
    </message>
    <message>
        <source>Exit Zen mode (Esc)</source>
        <translation>Salir del modo zen (Esc)</translation>
    </message>
</context>
<context>
    <name>WorkflowSuggestionTexts</name>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Suggested workflows</source>
        <translation>Flujos sugeridos</translation>
    </message>
    <message>
        <source>1 suggested workflow</source>
        <translation>1 flujo sugerido</translation>
    </message>
    <message>
        <source>%1 suggested workflows</source>
        <translation>%1 flujos sugeridos</translation>
    </message>
    <message>
        <source>Suggestion updated · 1 task</source>
        <translation>Sugerencia actualizada · 1 tarea</translation>
    </message>
    <message>
        <source>Suggestion updated · %1 tasks</source>
        <translation>Sugerencia actualizada · %1 tareas</translation>
    </message>
    <message>
        <source>1 task · order saved</source>
        <translation>1 tarea · orden guardado</translation>
    </message>
    <message>
        <source>%1 tasks · order saved</source>
        <translation>%1 tareas · orden guardado</translation>
    </message>
    <message>
        <source>Assigned tasks only. Each person decides when and how to apply the order to their workflow.</source>
        <translation>Solo tareas asignadas. Cada persona decide cuándo y cómo aplicar el orden a su Flujo.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>No new suggestions. You can review the sequence of any group.</source>
        <translation>No hay sugerencias nuevas. Puedes revisar la secuencia de cualquier grupo.</translation>
    </message>
    <message>
        <source>Choose a group…</source>
        <translation>Elige un grupo…</translation>
    </message>
    <message>
        <source>View another group&apos;s sequence</source>
        <translation>Ver la secuencia de otro grupo</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Keep the group&apos;s slots</source>
        <translation>Respetar espacios del grupo</translation>
    </message>
    <message>
        <source>Move the sequence to the top</source>
        <translation>Llevar la secuencia al inicio</translation>
    </message>
    <message>
        <source>Only add new ones</source>
        <translation>Solo agregar nuevas</translation>
    </message>
    <message>
        <source>Order the suggested tasks in their slots; add new ones after the group&apos;s last task.</source>
        <translation>Ordenar las sugeridas en sus espacios; añadir nuevas después de la última tarea del grupo.</translation>
    </message>
    <message>
        <source>Move these tasks up together, keeping the relative order of the rest.</source>
        <translation>Subir estas tareas juntas conservando el orden relativo del resto.</translation>
    </message>
    <message>
        <source>Add them at the end without moving anything you already have.</source>
        <translation>Añadir al final sin mover nada que ya tengas.</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the suggestion.</source>
        <translation>No se pudo cargar la sugerencia.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save.</source>
        <translation>No se pudo guardar.</translation>
    </message>
    <message>
        <source>Suggested workflow applied to your workflow.</source>
        <translation>Flujo sugerido aplicado a tu Flujo.</translation>
    </message>
    <message>
        <source>Move %1 up</source>
        <translation>Subir %1</translation>
    </message>
    <message>
        <source>Move %1 down</source>
        <translation>Bajar %1</translation>
    </message>
    <message>
        <source>Suggested workflows · %1</source>
        <translation>Flujos sugeridos · %1</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recargar</translation>
    </message>
    <message>
        <source>Enable suggestions for the group</source>
        <translation>Habilitar sugerencias del grupo</translation>
    </message>
    <message>
        <source>Disabled by the owner.</source>
        <translation>Deshabilitado por el propietario.</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Persona</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>No active tasks assigned in this group.</source>
        <translation>No tiene tareas activas asignadas en este grupo.</translation>
    </message>
    <message>
        <source>How to integrate it</source>
        <translation>Cómo integrarlo</translation>
    </message>
    <message>
        <source>This is how your workflow will look</source>
        <translation>Así quedará tu Flujo</translation>
    </message>
    <message>
        <source>Preview my workflow</source>
        <translation>Vista previa de mi Flujo</translation>
    </message>
    <message>
        <source>Apply to my workflow</source>
        <translation>Aplicar a mi Flujo</translation>
    </message>
</context>
<context>
    <name>WorkspaceTabs</name>
    <message>
        <source>Close tab</source>
        <translation>Cerrar pestaña</translation>
    </message>
    <message>
        <source>This task is no longer available.</source>
        <translation>Esta tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>This document is no longer available.</source>
        <translation>Este documento ya no está disponible.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Open in new tab</source>
        <translation>Abrir en pestaña nueva</translation>
    </message>
    <message>
        <source>Wait for your changes to finish saving.</source>
        <translation>Espera a que terminen de guardarse los cambios.</translation>
    </message>
    <message>
        <source>Wait for your changes to finish saving before closing the window.</source>
        <translation>Espera a que terminen de guardarse los cambios para cerrar la ventana.</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Open in new window</source>
        <translation>Abrir en ventana nueva</translation>
    </message>
    <message>
        <source>Close tab (%1)</source>
        <translation>Cerrar pestaña (%1)</translation>
    </message>
    <message>
        <source>Drop to open in a new window</source>
        <translation>Suelta para abrir en una ventana nueva</translation>
    </message>
    <message>
        <source>You can&apos;t open more windows.</source>
        <translation>No se pueden abrir más ventanas.</translation>
    </message>
    <message>
        <source>This draft can no longer be saved. Copy it or discard it before closing the tab.</source>
        <translation>Este borrador ya no se puede guardar. Cópialo o descártalo antes de cerrar la pestaña.</translation>
    </message>
    <message>
        <source>A draft can no longer be saved. Copy it or discard it before closing the window.</source>
        <translation>Un borrador ya no se puede guardar. Cópialo o descártalo antes de cerrar la ventana.</translation>
    </message>
</context>
<context>
    <name>WorkspaceViews</name>
    <message>
        <source>Flow</source>
        <translation>Flujo</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendario</translation>
    </message>
    <message>
        <source>Blockers</source>
        <translation>Bloqueos</translation>
    </message>
    <message>
        <source>Docs</source>
        <translation>Docs</translation>
    </message>
    <message>
        <source>Flashcards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Compartido</translation>
    </message>
    <message>
        <source>People</source>
        <translation>Personas</translation>
    </message>
    <message>
        <source>Agents</source>
        <translation>Agentes</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Grafo</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Canvas</translation>
    </message>
</context>
<context>
    <name>ZidurezController</name>
    <message>
        <source>Path not allowed.</source>
        <translation>Ruta no permitida.</translation>
    </message>
    <message>
        <source>Secure local storage isn&apos;t available.</source>
        <translation>El almacenamiento local seguro no está disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recover the local changes.</source>
        <translation>No se pudieron recuperar los cambios locales.</translation>
    </message>
    <message>
        <source>The creation wasn&apos;t confirmed.</source>
        <translation>No se confirmó la creación.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sync the local changes.</source>
        <translation>No se pudieron sincronizar los cambios locales.</translation>
    </message>
    <message>
        <source>Check the available tags before trying again.</source>
        <translation>Revisa las etiquetas disponibles antes de volver a intentar.</translation>
    </message>
    <message>
        <source>Check the assignment and the assignees&apos; access before trying again.</source>
        <translation>Revisa la asignación y el acceso de los responsables antes de volver a intentar.</translation>
    </message>
    <message>
        <source>Some changes need review.</source>
        <translation>Hay cambios que necesitan revisión.</translation>
    </message>
    <message>
        <source>There are changes waiting to sync.</source>
        <translation>Hay cambios pendientes de sincronización.</translation>
    </message>
    <message>
        <source>Check the status name, color and icon.</source>
        <translation>Revisa el nombre, el color y el icono del estado.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the status.</source>
        <translation>No se pudo crear el estado.</translation>
    </message>
    <message>
        <source>Invalid status order.</source>
        <translation>Orden de estados inválido.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reorder the statuses.</source>
        <translation>No se pudo reordenar los estados.</translation>
    </message>
    <message>
        <source>Default statuses can&apos;t be deleted.</source>
        <translation>Los estados por defecto no se pueden borrar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the status.</source>
        <translation>No se pudo borrar el estado.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the status.</source>
        <translation>No se pudo guardar el estado.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the settings.</source>
        <translation>No se pudo guardar la configuración.</translation>
    </message>
    <message>
        <source>Invalid preference.</source>
        <translation>Preferencia inválida.</translation>
    </message>
    <message>
        <source>Settings aren&apos;t available.</source>
        <translation>La configuración no está disponible.</translation>
    </message>
    <message>
        <source>Invalid theme.</source>
        <translation>Tema inválido.</translation>
    </message>
    <message>
        <source>Invalid Flow view.</source>
        <translation>Vista de flujo inválida.</translation>
    </message>
    <message>
        <source>Permission or data for this action hasn&apos;t been confirmed.</source>
        <translation>No hay permiso o datos confirmados para esta acción.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the tag.</source>
        <translation>No se pudo guardar la etiqueta.</translation>
    </message>
    <message>
        <source>Couldn&apos;t move it to the trash: </source>
        <translation>No se pudo enviar a la papelera: </translation>
    </message>
    <message>
        <source>Couldn&apos;t restore it: </source>
        <translation>No se pudo restaurar: </translation>
    </message>
    <message>
        <source>Couldn&apos;t delete it permanently: </source>
        <translation>No se pudo borrar definitivamente: </translation>
    </message>
    <message>
        <source>Couldn&apos;t create it locally.</source>
        <translation>No se pudo crear localmente.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save on this device.</source>
        <translation>No se pudo guardar en el dispositivo.</translation>
    </message>
    <message>
        <source>You&apos;re offline: changes will be sent when you reconnect.</source>
        <translation>Sin conexión: los cambios se enviarán al reconectar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the creation.</source>
        <translation>No se pudo confirmar la creación.</translation>
    </message>
    <message>
        <source>Couldn&apos;t discard the creation.</source>
        <translation>No se pudo descartar la creación.</translation>
    </message>
    <message>
        <source>Refresh before retrying: the creation may have reached the server.</source>
        <translation>Actualiza antes de reintentar: la creación puede haber llegado al servidor.</translation>
    </message>
    <message>
        <source>A matching item already exists; discard this copy if it is the same.</source>
        <translation>Ya existe un elemento igual; descarta esta copia si es el mismo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t retry the creation.</source>
        <translation>No se pudo reintentar la creación.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the task.</source>
        <translation>No se pudo crear la tarea.</translation>
    </message>
    <message>
        <source>Refresh and review the pending actions before continuing.</source>
        <translation>Actualiza y revisa las acciones pendientes antes de continuar.</translation>
    </message>
    <message>
        <source>Your session changed.</source>
        <translation>La sesión cambió.</translation>
    </message>
    <message>
        <source>This operation isn&apos;t enabled in this client.</source>
        <translation>La operación no está habilitada en este cliente.</translation>
    </message>
    <message>
        <source>An action is pending review; refresh before continuing.</source>
        <translation>Acción pendiente de revisión; actualiza antes de continuar.</translation>
    </message>
    <message>
        <source>All saved</source>
        <translation>Todo guardado</translation>
    </message>
    <message>
        <source>Syncing…</source>
        <translation>Sincronizando…</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Cambios pendientes</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>Sync error: </source>
        <translation>Error al sincronizar: </translation>
    </message>
    <message>
        <source>some changes need review</source>
        <translation>hay cambios que necesitan revisión</translation>
    </message>
    <message>
        <source>Refresh and review the information before confirming.</source>
        <translation>Actualiza y revisa la información antes de confirmar.</translation>
    </message>
    <message>
        <source>This action is no longer available.</source>
        <translation>La acción ya no está disponible.</translation>
    </message>
    <message>
        <source>Review the log from the timer.</source>
        <translation>Revisa el registro desde el temporizador.</translation>
    </message>
    <message>
        <source>Review the schedule from its comparison view.</source>
        <translation>Revisa el horario desde su comparación específica.</translation>
    </message>
    <message>
        <source>Refresh the tag catalog before confirming.</source>
        <translation>Actualiza el catálogo de etiquetas antes de confirmar.</translation>
    </message>
    <message>
        <source>Refresh the columns before confirming.</source>
        <translation>Actualiza las columnas antes de confirmar.</translation>
    </message>
    <message>
        <source>Refresh the cards before confirming.</source>
        <translation>Actualiza las tarjetas antes de confirmar.</translation>
    </message>
    <message>
        <source>Refresh the notes before confirming.</source>
        <translation>Actualiza las notas antes de confirmar.</translation>
    </message>
    <message>
        <source>Refresh the Flow before confirming.</source>
        <translation>Actualiza el flujo antes de confirmar.</translation>
    </message>
    <message>
        <source>Refresh the documents before confirming.</source>
        <translation>Actualiza los documentos antes de confirmar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the local confirmation.</source>
        <translation>No se pudo guardar la confirmación local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the Flow.</source>
        <translation>No se pudo comprobar el flujo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the Flow.</source>
        <translation>No se pudo actualizar el flujo.</translation>
    </message>
    <message>
        <source>To keep your session and an encrypted copy on this device, start a secret service such as GNOME Keyring or KWallet and open Zidurez again.</source>
        <translation>Para conservar la sesión y una copia cifrada en este dispositivo, inicia un servicio de secretos como GNOME Keyring o KWallet y vuelve a abrir Zidurez.</translation>
    </message>
    <message>
        <source>A focus time log is waiting to be sent: other changes wait until it is. It goes out when the connection returns, or send it now from the focus timer.</source>
        <translation>Un registro de tiempo de enfoque espera su envío: los demás cambios esperan hasta que salga. Se envía cuando vuelve la conexión, o envíalo ahora desde el temporizador de enfoque.</translation>
    </message>
    <message>
        <source>Couldn&apos;t discard the draft on this device.</source>
        <translation>No se pudo descartar el borrador en este dispositivo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t set the unreadable changes aside.</source>
        <translation>No se pudieron apartar los cambios ilegibles.</translation>
    </message>
</context>
<context>
    <name>ZidurezRepository</name>
    <message>
        <source>The task needs a title.</source>
        <translation>La tarea necesita un título.</translation>
    </message>
    <message>
        <source>Invalid task status.</source>
        <translation>Estado de tarea inválido.</translation>
    </message>
    <message>
        <source>Invalid task fields.</source>
        <translation>Campos de tarea inválidos.</translation>
    </message>
    <message>
        <source>Invalid assignees.</source>
        <translation>Responsables inválidos.</translation>
    </message>
    <message>
        <source>Invalid tags.</source>
        <translation>Etiquetas inválidas.</translation>
    </message>
    <message>
        <source>Invalid recurrence.</source>
        <translation>Repetición inválida.</translation>
    </message>
    <message>
        <source>Pick a valid date.</source>
        <translation>Selecciona una fecha válida.</translation>
    </message>
    <message>
        <source>Reload the subtasks before editing them.</source>
        <translation>Recarga las subtareas antes de editarlas.</translation>
    </message>
</context>
<context>
    <name>zidurez::BackReferencesSection</name>
    <message>
        <source>Referenced from</source>
        <translation>Referenciado desde</translation>
    </message>
    <message>
        <source>Referenced from, %1</source>
        <translation>Referenciado desde, %1</translation>
    </message>
    <message>
        <source>Expanded</source>
        <translation>Desplegado</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>Plegado</translation>
    </message>
    <message>
        <source>Open document</source>
        <translation>Abrir documento</translation>
    </message>
    <message>
        <source>Open task</source>
        <translation>Abrir tarea</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
</context>
<context>
    <name>zidurez::CreateFailureNotice</name>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>Couldn&apos;t create: %1</source>
        <translation>No se pudo crear: %1</translation>
    </message>
</context>
<context>
    <name>zidurez::DailyCreditsChart</name>
    <message>
        <source>1 day</source>
        <translation>1 día</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 días</translation>
    </message>
    <message>
        <source>Credits awarded per day: %1 over %2, max %3</source>
        <translation>Créditos acreditados por día: %1 en %2, máximo %3</translation>
    </message>
</context>
<context>
    <name>zidurez::DocumentMetadataForm</name>
    <message>
        <source>Couldn&apos;t save the draft.</source>
        <translation>No se pudo guardar el borrador.</translation>
    </message>
    <message>
        <source>You&apos;re offline: the change wasn&apos;t saved.</source>
        <translation>Sin conexión: el cambio no se guardó.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the document.</source>
        <translation>No se pudo guardar el documento.</translation>
    </message>
    <message>
        <source>Couldn&apos;t discard the draft.</source>
        <translation>No se pudo descartar el borrador.</translation>
    </message>
    <message>
        <source>Document title</source>
        <translation>Título del documento</translation>
    </message>
    <message>
        <source>Document organization</source>
        <translation>Organización del documento</translation>
    </message>
    <message>
        <source>Categorize the document and connect related context</source>
        <translation>Clasifica el documento y conecta el contexto relacionado</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Open notes</source>
        <translation>Abrir notas</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Open the details to view the content.</source>
        <translation>Abre el detalle para consultar el contenido.</translation>
    </message>
    <message>
        <source>Document unavailable</source>
        <translation>Documento no disponible</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Linked tasks</source>
        <translation>Tareas vinculadas</translation>
    </message>
    <message>
        <source>Linked groups</source>
        <translation>Grupos vinculados</translation>
    </message>
    <message>
        <source>Search tags...</source>
        <translation>Buscar etiquetas...</translation>
    </message>
    <message>
        <source>Search linked tasks...</source>
        <translation>Buscar tareas vinculadas...</translation>
    </message>
    <message>
        <source>Search linked groups...</source>
        <translation>Buscar grupos vinculados...</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>No options available</source>
        <translation>Sin opciones disponibles</translation>
    </message>
    <message>
        <source>Compare the current values with the draft before continuing.</source>
        <translation>Compara los valores actuales con el borrador antes de continuar.</translation>
    </message>
    <message>
        <source> · Draft: </source>
        <translation> · Borrador: </translation>
    </message>
    <message>
        <source>Current title: </source>
        <translation>Título actual: </translation>
    </message>
    <message>
        <source>Current status: </source>
        <translation>Estado actual: </translation>
    </message>
    <message>
        <source>Current urgency: </source>
        <translation>Urgencia actual: </translation>
    </message>
    <message>
        <source>Current favorite: </source>
        <translation>Favorito actual: </translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Current groups: </source>
        <translation>Grupos actuales: </translation>
    </message>
    <message>
        <source>Current tags: </source>
        <translation>Etiquetas actuales: </translation>
    </message>
    <message>
        <source>Current tasks: </source>
        <translation>Tareas actuales: </translation>
    </message>
    <message>
        <source>I&apos;ve reviewed the changes</source>
        <translation>He revisado los cambios</translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation>Sin guardar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard draft</source>
        <translation>Descartar borrador</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Mark as favorite</source>
        <translation>Marcar como favorito</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the local draft.</source>
        <translation>No se pudo leer el borrador local.</translation>
    </message>
    <message>
        <source>Review the pending actions in Settings before continuing.</source>
        <translation>Revisa las acciones pendientes en Configuración antes de continuar.</translation>
    </message>
</context>
<context>
    <name>zidurez::DocumentOrganizationField</name>
    <message>
        <source>You&apos;re offline: the change wasn&apos;t saved.</source>
        <translation>Sin conexión: el cambio no se guardó.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the change.</source>
        <translation>No se pudo guardar el cambio.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the tag.</source>
        <translation>No se pudo crear la etiqueta.</translation>
    </message>
    <message>
        <source>Document groups</source>
        <translation>Grupos del documento</translation>
    </message>
    <message>
        <source>Document tags</source>
        <translation>Etiquetas del documento</translation>
    </message>
    <message>
        <source>Search groups…</source>
        <translation>Buscar grupos…</translation>
    </message>
    <message>
        <source>Search or create a tag…</source>
        <translation>Buscar o crear etiqueta…</translation>
    </message>
    <message>
        <source>You have no groups to link</source>
        <translation>No hay grupos tuyos para vincular</translation>
    </message>
    <message>
        <source>No tags yet. Type a name to create one.</source>
        <translation>Sin etiquetas. Escribe un nombre para crear una.</translation>
    </message>
    <message>
        <source>Create tag “%1”</source>
        <translation>Crear etiqueta «%1»</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>Añadir grupo</translation>
    </message>
    <message>
        <source>Add tag</source>
        <translation>Añadir etiqueta</translation>
    </message>
    <message>
        <source>Only the person who created the document can change its groups and tags.</source>
        <translation>Solo quien creó el documento puede cambiar sus grupos y etiquetas.</translation>
    </message>
    <message>
        <source>1 group you can&apos;t access</source>
        <translation>1 grupo sin acceso</translation>
    </message>
    <message>
        <source>%1 groups you can&apos;t access</source>
        <translation>%1 grupos sin acceso</translation>
    </message>
    <message>
        <source>1 tag you can&apos;t access</source>
        <translation>1 etiqueta sin acceso</translation>
    </message>
    <message>
        <source>%1 tags you can&apos;t access</source>
        <translation>%1 etiquetas sin acceso</translation>
    </message>
    <message>
        <source>No groups</source>
        <translation>Sin grupos</translation>
    </message>
    <message>
        <source>No tags</source>
        <translation>Sin etiquetas</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Refresh and review your documents and any duplicates before allowing another attempt.</source>
        <translation>Actualiza y revisa los documentos y posibles duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
</context>
<context>
    <name>zidurez::DocumentReader</name>
    <message>
        <source>Document unavailable</source>
        <translation>Documento no disponible</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>More options</source>
        <translation>Más opciones</translation>
    </message>
    <message>
        <source>Open in tab</source>
        <translation>Abrir en pestaña</translation>
    </message>
    <message>
        <source>Close tab</source>
        <translation>Cerrar pestaña</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Blocker</source>
        <translation>Bloqueo</translation>
    </message>
    <message>
        <source>Blocker reason or impact</source>
        <translation>Motivo o impacto del bloqueo</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the blocker reason.</source>
        <translation>No se pudo guardar el motivo del bloqueo.</translation>
    </message>
    <message>
        <source>E.g. Waiting on a decision or approval to continue.</source>
        <translation>Ej. Esperando una definición o aprobación para continuar.</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Version history</source>
        <translation>Historial de versiones</translation>
    </message>
    <message>
        <source>Read-only; editing is available on the web.</source>
        <translation>Lectura; edición disponible en la web.</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Mark as favorite</source>
        <translation>Marcar como favorito</translation>
    </message>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Add to Flow</source>
        <translation>Agregar al flujo</translation>
    </message>
    <message>
        <source>Turn on Flow alert</source>
        <translation>Activar alerta de flujo</translation>
    </message>
    <message>
        <source>Mute Flow alert</source>
        <translation>Silenciar alerta de flujo</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>DOCUMENT</source>
        <translation>DOCUMENTO</translation>
    </message>
    <message>
        <source>Document notes</source>
        <translation>Notas del documento</translation>
    </message>
    <message>
        <source>Blocking</source>
        <translation>Bloqueante</translation>
    </message>
    <message>
        <source>Not blocking</source>
        <translation>No bloqueante</translation>
    </message>
    <message>
        <source>No reason given</source>
        <translation>Sin motivo indicado</translation>
    </message>
    <message>
        <source>Your access changed: you can read this document but no longer edit it.</source>
        <translation>Tu acceso cambió: puedes leer este documento, pero ya no editarlo.</translation>
    </message>
    <message>
        <source>You can read this document but not edit it.</source>
        <translation>Puedes leer este documento, pero no editarlo.</translation>
    </message>
    <message>
        <source>This document is no longer available.</source>
        <translation>Este documento ya no está disponible.</translation>
    </message>
</context>
<context>
    <name>zidurez::DocumentTile</name>
    <message>
        <source>Notes for </source>
        <translation>Notas de </translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Mark as favorite</source>
        <translation>Marcar como favorito</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Add to Flow</source>
        <translation>Agregar al flujo</translation>
    </message>
    <message>
        <source>Options for </source>
        <translation>Opciones de </translation>
    </message>
    <message>
        <source>No tasks in Flow</source>
        <translation>Sin tareas en flujo</translation>
    </message>
</context>
<context>
    <name>zidurez::DocumentsScreen</name>
    <message>
        <source>Search documents...</source>
        <translation>Buscar documentos...</translation>
    </message>
    <message>
        <source>1 document</source>
        <translation>1 documento</translation>
    </message>
    <message>
        <source>%1 documents</source>
        <translation>%1 documentos</translation>
    </message>
    <message>
        <source>Open document</source>
        <translation>Abrir documento</translation>
    </message>
    <message>
        <source>Open in tab</source>
        <translation>Abrir en pestaña</translation>
    </message>
    <message>
        <source>Open in window</source>
        <translation>Abrir en ventana</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Mark as favorite</source>
        <translation>Marcar como favorito</translation>
    </message>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Add to Flow</source>
        <translation>Agregar al flujo</translation>
    </message>
    <message>
        <source>Turn on Flow alert</source>
        <translation>Activar alerta de flujo</translation>
    </message>
    <message>
        <source>Mute Flow alert</source>
        <translation>Silenciar alerta de flujo</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>Edit details</source>
        <translation>Editar metadatos</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this document? This can&apos;t be undone.</source>
        <translation>¿Estás seguro de que quieres eliminar este documento? Esta acción no se puede deshacer.</translation>
    </message>
    <message>
        <source>Delete document</source>
        <translation>Eliminar documento</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
    <message>
        <source>New document</source>
        <translation>Nuevo documento</translation>
    </message>
    <message>
        <source>Document actions pending review</source>
        <translation>Acciones de documentos pendientes de revisión</translation>
    </message>
    <message>
        <source>Refresh and review your documents and any duplicates before allowing another attempt.</source>
        <translation>Actualiza y revisa los documentos y posibles duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>Create document</source>
        <translation>Crear documento</translation>
    </message>
    <message>
        <source>Change document</source>
        <translation>Cambiar documento</translation>
    </message>
    <message>
        <source>I&apos;ve reviewed it; allow another attempt</source>
        <translation>Ya revisé; permitir otro intento</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>Couldn&apos;t create «%1»: %2</source>
        <translation>No se pudo crear «%1»: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t create &quot;%1&quot;: %2</source>
        <translation>No se pudo crear «%1»: %2</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>There are actions pending review in Settings.</source>
        <translation>Hay acciones pendientes de revisión en Configuración.</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>Not in Flow</source>
        <translation>Sin flujo</translation>
    </message>
    <message>
        <source>Filter by tags</source>
        <translation>Filtrar por etiquetas</translation>
    </message>
    <message>
        <source>Tags (%1)</source>
        <translation>Etiquetas (%1)</translation>
    </message>
    <message>
        <source>Manage tags</source>
        <translation>Gestionar etiquetas</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Quitar filtros</translation>
    </message>
    <message>
        <source>Couldn&apos;t load documents: </source>
        <translation>No se pudieron cargar los documentos: </translation>
    </message>
    <message>
        <source>No documents match these filters.</source>
        <translation>No hay documentos con estos filtros.</translation>
    </message>
    <message>
        <source>No documents yet</source>
        <translation>No hay documentos aún</translation>
    </message>
    <message>
        <source>Try different filters or create a new document</source>
        <translation>Prueba con otros filtros o crea un nuevo documento</translation>
    </message>
    <message>
        <source>Create your first document to get started</source>
        <translation>Crea tu primer documento para empezar</translation>
    </message>
</context>
<context>
    <name>zidurez::DraftedSelection</name>
    <message>
        <source>Couldn&apos;t save the local draft.</source>
        <translation>No se pudo guardar el borrador local.</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorCloseGuard</name>
    <message>
        <source>Save the draft on this device before closing.</source>
        <translation>Guarda el borrador en el dispositivo antes de cerrar.</translation>
    </message>
    <message>
        <source>This draft can no longer be saved here. Copy it or discard it before closing.</source>
        <translation>Este borrador ya no se puede guardar aquí. Cópialo o descártalo antes de cerrar.</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorConflictDialog</name>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Urgency</source>
        <translation>Urgencia</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Blocker</source>
        <translation>Bloqueo</translation>
    </message>
    <message>
        <source>Blocker reason</source>
        <translation>Motivo del bloqueo</translation>
    </message>
    <message>
        <source>Assignees</source>
        <translation>Responsables</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Subtasks</source>
        <translation>Subtareas</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Resource unavailable</source>
        <translation>Recurso no disponible</translation>
    </message>
    <message>
        <source>Review conflict</source>
        <translation>Revisar conflicto</translation>
    </message>
    <message>
        <source>Server version</source>
        <translation>Versión del servidor</translation>
    </message>
    <message>
        <source>Your saved draft</source>
        <translation>Tu borrador guardado</translation>
    </message>
    <message>
        <source>&quot;Use server version&quot; also drops these unsent changes: %1</source>
        <translation>«Usar versión del servidor» también descarta estos cambios sin enviar: %1</translation>
    </message>
    <message>
        <source>Use server version</source>
        <translation>Usar versión del servidor</translation>
    </message>
    <message>
        <source>Reapply draft</source>
        <translation>Reaplicar borrador</translation>
    </message>
    <message>
        <source>What your draft changes</source>
        <translation>Qué cambia tu borrador</translation>
    </message>
    <message>
        <source>The text is the same; only the formatting differs.</source>
        <translation>El texto es el mismo; solo cambia el formato.</translation>
    </message>
    <message>
        <source>Copy draft</source>
        <translation>Copiar borrador</translation>
    </message>
    <message>
        <source>Discard the draft on this device?</source>
        <translation>¿Descartar el borrador de este dispositivo?</translation>
    </message>
    <message>
        <source>The server version is kept and the draft saved on this device is lost. Copy it first if you may still need it.</source>
        <translation>Se conserva la versión del servidor y se pierde el borrador guardado en este dispositivo. Cópialo antes si aún puedes necesitarlo.</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorFullscreenPage</name>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorMenuView</name>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorQuarantinePanel</name>
    <message>
        <source>Private draft recovered</source>
        <translation>Borrador privado recuperado</translation>
    </message>
    <message>
        <source>Copy its content, or keep it to review later.</source>
        <translation>Copia su contenido o consérvalo para revisarlo después.</translation>
    </message>
    <message>
        <source>Copy draft</source>
        <translation>Copiar borrador</translation>
    </message>
    <message>
        <source>Discard draft</source>
        <translation>Descartar borrador</translation>
    </message>
</context>
<context>
    <name>zidurez::EditorToolbarBar</name>
    <message>
        <source>Heading %1</source>
        <translation>Título %1</translation>
    </message>
    <message>
        <source>Hide keyboard</source>
        <translation>Ocultar teclado</translation>
    </message>
</context>
<context>
    <name>zidurez::EntityForm</name>
    <message>
        <source>Form changes</source>
        <translation>Cambios del formulario</translation>
    </message>
    <message>
        <source>The draft couldn&apos;t be saved. You can keep editing or discard it.</source>
        <translation>El borrador no se pudo guardar. Puedes continuar editando o descartarlo.</translation>
    </message>
    <message>
        <source>The draft will be kept on this device.</source>
        <translation>El borrador se conservará en este dispositivo.</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>Seguir editando</translation>
    </message>
    <message>
        <source>Close and keep</source>
        <translation>Cerrar y conservar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Access unavailable.</source>
        <translation>Acceso no disponible.</translation>
    </message>
    <message>
        <source>Organize a stage of the project around a clear goal. You can add tasks and pick its icon afterward.</source>
        <translation>Organiza una etapa del proyecto con un objetivo claro. Después podrás añadir tareas y elegir su icono.</translation>
    </message>
    <message>
        <source>There&apos;s a draft for another field. Open it to review it before editing.</source>
        <translation>Hay un borrador de otro campo. Ábrelo para revisarlo antes de editar.</translation>
    </message>
    <message>
        <source>Saving draft…</source>
        <translation>Guardando borrador…</translation>
    </message>
    <message>
        <source>Review the other field&apos;s draft before editing.</source>
        <translation>Revisa el borrador del otro campo antes de editar.</translation>
    </message>
    <message>
        <source>Retry reading</source>
        <translation>Reintentar lectura</translation>
    </message>
    <message>
        <source>Retry reading draft</source>
        <translation>Reintentar lectura del borrador</translation>
    </message>
    <message>
        <source>Retry saving draft</source>
        <translation>Reintentar guardar borrador</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the local draft.</source>
        <translation>No se pudo guardar el borrador local.</translation>
    </message>
    <message>
        <source>Review sync</source>
        <translation>Revisar sincronización</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Guardar cambios</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Create sprint</source>
        <translation>Crear sprint</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crear</translation>
    </message>
</context>
<context>
    <name>zidurez::FlashcardsFeatureController</name>
    <message>
        <source>The change was saved. Refresh and review the collection to continue.</source>
        <translation>Se guardó el cambio. Actualiza y revisa la colección para continuar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the change. Refresh and check whether it was applied before repeating it.</source>
        <translation>No se pudo confirmar el cambio. Actualiza y revisa si ya se aplicó antes de repetirlo.</translation>
    </message>
    <message>
        <source>The collection changed. Refresh and review before saving.</source>
        <translation>La colección cambió. Actualiza y revisa antes de guardar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the change.</source>
        <translation>No se pudo guardar el cambio.</translation>
    </message>
    <message>
        <source>Couldn&apos;t refresh the collection. Try again.</source>
        <translation>No se pudo actualizar la colección. Inténtalo de nuevo.</translation>
    </message>
</context>
<context>
    <name>zidurez::FlashcardsScreen</name>
    <message>
        <source>YOUR REVIEW SPACE</source>
        <translation>TU ESPACIO DE REPASO</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>Review at your own pace. Decks belong to the group; your progress is yours alone.</source>
        <translation>Repasa a tu ritmo. Los mazos son del grupo; tu avance es solo tuyo.</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Search cards</source>
        <translation>Buscar tarjetas</translation>
    </message>
    <message>
        <source>Question or answer...</source>
        <translation>Pregunta o respuesta...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete deck</source>
        <translation>Eliminar mazo</translation>
    </message>
    <message>
        <source>The deck, its cards and their reviews will be deleted.</source>
        <translation>Se eliminarán el mazo, sus tarjetas y sus repasos.</translation>
    </message>
    <message>
        <source>Delete card</source>
        <translation>Eliminar tarjeta</translation>
    </message>
    <message>
        <source>The card and its reviews will be deleted.</source>
        <translation>Se eliminarán la tarjeta y sus repasos.</translation>
    </message>
    <message>
        <source>Refresh and review</source>
        <translation>Actualizar y revisar</translation>
    </message>
    <message>
        <source>Actions pending review</source>
        <translation>Acciones pendientes de revisión</translation>
    </message>
    <message>
        <source>Refresh and review the collection and any duplicates before allowing another attempt.</source>
        <translation>Actualiza y revisa la colección y posibles duplicados antes de permitir otro intento.</translation>
    </message>
    <message>
        <source>I&apos;ve reviewed it; allow another attempt</source>
        <translation>Ya revisé; permitir otro intento</translation>
    </message>
    <message>
        <source>There are actions pending review in Settings.</source>
        <translation>Hay acciones pendientes de revisión en Configuración.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Showing partial results. The collection exceeds this view&apos;s limit.</source>
        <translation>Se muestran resultados parciales. La colección supera el límite de esta vista.</translation>
    </message>
    <message>
        <source>All my groups</source>
        <translation>Todos mis grupos</translation>
    </message>
    <message>
        <source>Review now</source>
        <translation>Repasar ahora</translation>
    </message>
    <message>
        <source>Practice all</source>
        <translation>Practicar todas</translation>
    </message>
    <message>
        <source>visible cards</source>
        <translation>tarjetas visibles</translation>
    </message>
    <message>
        <source>to review</source>
        <translation>por repasar</translation>
    </message>
    <message>
        <source>Decks</source>
        <translation>Mazos</translation>
    </message>
    <message>
        <source>Pick a deck or review everything mixed</source>
        <translation>Elige un mazo o repasa todo mezclado</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Edit decks</source>
        <translation>Editar mazos</translation>
    </message>
    <message>
        <source>Create deck</source>
        <translation>Crear mazo</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Mezclado</translation>
    </message>
    <message>
        <source>1 visible card</source>
        <translation>1 tarjeta visible</translation>
    </message>
    <message>
        <source>%1 visible cards</source>
        <translation>%1 tarjetas visibles</translation>
    </message>
    <message>
        <source>1 card</source>
        <translation>1 tarjeta</translation>
    </message>
    <message>
        <source>%1 cards</source>
        <translation>%1 tarjetas</translation>
    </message>
    <message>
        <source>1 due</source>
        <translation>1 pendiente</translation>
    </message>
    <message>
        <source>%1 due</source>
        <translation>%1 pendientes</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renombrar</translation>
    </message>
    <message>
        <source>Manage %1</source>
        <translation>Gestionar %1</translation>
    </message>
    <message>
        <source>●  Due</source>
        <translation>●  Para repasar</translation>
    </message>
    <message>
        <source>✓  Scheduled</source>
        <translation>✓  Programada</translation>
    </message>
    <message>
        <source>The answer appears while studying.</source>
        <translation>La respuesta aparece al estudiar.</translation>
    </message>
    <message>
        <source>Hint: %1</source>
        <translation>Pista: %1</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Move card up: %1</source>
        <translation>Subir tarjeta %1</translation>
    </message>
    <message>
        <source>Move card down: %1</source>
        <translation>Bajar tarjeta %1</translation>
    </message>
    <message>
        <source>1 card in this selection</source>
        <translation>1 tarjeta en esta selección</translation>
    </message>
    <message>
        <source>%1 cards in this selection</source>
        <translation>%1 tarjetas en esta selección</translation>
    </message>
    <message>
        <source>Create card</source>
        <translation>Crear tarjeta</translation>
    </message>
    <message>
        <source>No cards in this selection.</source>
        <translation>No hay tarjetas en esta selección.</translation>
    </message>
</context>
<context>
    <name>zidurez::FocusTimePrivateReview</name>
    <message>
        <source>The private log isn&apos;t available.</source>
        <translation>No está disponible el registro privado.</translation>
    </message>
    <message>
        <source>The previous log needs a manual review.</source>
        <translation>El registro anterior requiere revisión manual.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the private receipt.</source>
        <translation>No se pudo consultar el recibo privado.</translation>
    </message>
    <message>
        <source>The time was already logged, so it wasn&apos;t returned to the session.</source>
        <translation>El tiempo ya fue registrado; no se devolvió a la sesión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the cancellation.</source>
        <translation>No se pudo confirmar la cancelación.</translation>
    </message>
</context>
<context>
    <name>zidurez::FocusTimerController</name>
    <message>
        <source>Secure storage isn&apos;t available.</source>
        <translation>No está disponible el almacenamiento seguro.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recover the session.</source>
        <translation>No se pudo recuperar la sesión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the session on this device.</source>
        <translation>No se pudo guardar la sesión en este dispositivo.</translation>
    </message>
    <message>
        <source>The task&apos;s accumulated time is invalid. Review it before logging.</source>
        <translation>El tiempo acumulado de la tarea es inválido; revísalo antes de registrar.</translation>
    </message>
    <message>
        <source>Select an editable task and check your connection.</source>
        <translation>Selecciona una tarea editable y comprueba la conexión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the log on this device.</source>
        <translation>No se pudo guardar el registro en el dispositivo.</translation>
    </message>
    <message>
        <source>The log needs review.</source>
        <translation>El registro necesita revisión.</translation>
    </message>
    <message>
        <source>Time pending review.</source>
        <translation>Tiempo pendiente de revisión.</translation>
    </message>
    <message>
        <source>The previous log needs a manual review.</source>
        <translation>El registro anterior requiere revisión manual.</translation>
    </message>
    <message>
        <source>Couldn&apos;t review the time.</source>
        <translation>No se pudo revisar el tiempo.</translation>
    </message>
    <message>
        <source>The time was already logged, so it wasn&apos;t returned to the session.</source>
        <translation>El tiempo ya fue registrado; no se devolvió a la sesión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save your decision.</source>
        <translation>No se pudo guardar la decisión.</translation>
    </message>
</context>
<context>
    <name>zidurez::FreedesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
</context>
<context>
    <name>zidurez::GroupConfigDialog</name>
    <message>
        <source>Group settings</source>
        <translation>Configuración del grupo</translation>
    </message>
    <message>
        <source>The default value must be a whole number between 0 and 1,000,000</source>
        <translation>El valor por defecto debe ser un entero entre 0 y 1.000.000</translation>
    </message>
    <message>
        <source>Enter a valid time zone, for example America/Bogota</source>
        <translation>Escribe una zona horaria válida, por ejemplo America/Bogota</translation>
    </message>
    <message>
        <source>Settings saved</source>
        <translation>Configuración guardada</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the settings</source>
        <translation>No se pudo guardar la configuración</translation>
    </message>
    <message>
        <source>Advanced permissions turned on</source>
        <translation>Permisos avanzados prendidos</translation>
    </message>
    <message>
        <source>Could not turn on advanced permissions</source>
        <translation>No se pudieron prender los permisos avanzados</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the settings.</source>
        <translation>No se pudo cargar la configuración.</translation>
    </message>
    <message>
        <source>There are remote changes. Reload to see them; anything unsaved will be lost.</source>
        <translation>Hay cambios remotos. Recarga para verlos; se perderá lo que no hayas guardado.</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recargar</translation>
    </message>
    <message>
        <source>Kanban subcategories</source>
        <translation>Subcategorías Kanban</translation>
    </message>
    <message>
        <source>The Focus board shows one column per group status.</source>
        <translation>El tablero Focus muestra una columna por estado del grupo.</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Créditos</translation>
    </message>
    <message>
        <source>Roles and people</source>
        <translation>Roles y personas</translation>
    </message>
    <message>
        <source>Statuses</source>
        <translation>Estados</translation>
    </message>
    <message>
        <source>Only group admins can change the settings.</source>
        <translation>Solo quien administra el grupo puede cambiar la configuración.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Credits per task</source>
        <translation>Créditos por tarea</translation>
    </message>
    <message>
        <source>New closures only. Past tasks aren&apos;t credited.</source>
        <translation>Solo nuevos cierres. No se acreditan tareas históricas.</translation>
    </message>
    <message>
        <source>Default value</source>
        <translation>Valor por defecto</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zona horaria</translation>
    </message>
    <message>
        <source>Sets the day each closure counts toward performance.</source>
        <translation>Define el día en que cuenta cada cierre en el rendimiento.</translation>
    </message>
    <message>
        <source>Inherit</source>
        <translation>Heredar</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Permitir</translation>
    </message>
    <message>
        <source>Block</source>
        <translation>Bloquear</translation>
    </message>
    <message>
        <source>Restrict statuses</source>
        <translation>Restringir estados</translation>
    </message>
    <message>
        <source>Owners and unrestricted admins can use all statuses.</source>
        <translation>Propietario y administradores sin restricciones pueden usar todos los estados.</translation>
    </message>
    <message>
        <source>Turn on «Advanced permissions» to create custom roles, let each collaborator see only what is assigned to them, and limit states per role.</source>
        <translation>Prende «Permisos avanzados» para crear roles propios, que cada colaborador vea solo lo asignado y limitar estados por rol.</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Destinos</translation>
    </message>
    <message>
        <source>Transitions</source>
        <translation>Transiciones</translation>
    </message>
    <message>
        <source>Group default</source>
        <translation>Predeterminado del grupo</translation>
    </message>
    <message>
        <source>Role: </source>
        <translation>Rol: </translation>
    </message>
    <message>
        <source>Member</source>
        <translation>Miembro</translation>
    </message>
    <message>
        <source>Person: </source>
        <translation>Persona: </translation>
    </message>
    <message>
        <source>Configure rules for</source>
        <translation>Configurar reglas de</translation>
    </message>
    <message>
        <source>Inherit checks the next rule. If none allows a change, it&apos;s blocked. “New task” controls the initial status.</source>
        <translation>Heredar consulta la siguiente regla. Si ninguna permite un cambio, se bloquea. «Nueva tarea» controla el estado inicial.</translation>
    </message>
    <message>
        <source>There are no statuses to configure.</source>
        <translation>No hay estados para configurar.</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Nueva tarea</translation>
    </message>
    <message>
        <source>From </source>
        <translation>Desde </translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>Change rule type</source>
        <translation>Cambiar tipo de regla</translation>
    </message>
    <message>
        <source>Changing mode clears the existing status rules. Continue?</source>
        <translation>Cambiar de modo vacía las reglas de estados anteriores. ¿Continuar?</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Access</source>
        <translation>Acceso</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>View only their tasks</source>
        <translation>Ver solo sus tareas</translation>
    </message>
    <message>
        <source>Edit only their tasks</source>
        <translation>Editar solo sus tareas</translation>
    </message>
    <message>
        <source>Organize suggested Flows</source>
        <translation>Organizar flujos sugeridos</translation>
    </message>
    <message>
        <source>Trash and restore</source>
        <translation>Papelera y restauración</translation>
    </message>
    <message>
        <source>Permanently delete tasks</source>
        <translation>Eliminar tareas definitivamente</translation>
    </message>
    <message>
        <source>Create tasks (assigned to their creator if they view or edit only their own)</source>
        <translation>Crear tareas (se asignan a quien las crea si ve o edita solo las suyas)</translation>
    </message>
    <message>
        <source>All sprints</source>
        <translation>Todos los sprints</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Seleccionados</translation>
    </message>
    <message>
        <source>Sprints (if they view or edit only their tasks)</source>
        <translation>Sprints (si ve o edita solo sus tareas)</translation>
    </message>
    <message>
        <source>This group has no sprints yet.</source>
        <translation>Este grupo aún no tiene sprints.</translation>
    </message>
    <message>
        <source>Default settings</source>
        <translation>Configuración predeterminada</translation>
    </message>
    <message>
        <source>Individual exception, then the first role with an explicit rule, then the default.</source>
        <translation>Excepción individual, primer rol con regla explícita, predeterminado.</translation>
    </message>
    <message>
        <source>Roles in priority order</source>
        <translation>Roles en orden de prioridad</translation>
    </message>
    <message>
        <source>Create role</source>
        <translation>Crear rol</translation>
    </message>
    <message>
        <source>There are no custom roles. You can start with each person&apos;s permissions.</source>
        <translation>No hay roles personalizados. Puedes comenzar con los permisos de cada persona.</translation>
    </message>
    <message>
        <source>Role name</source>
        <translation>Nombre del rol</translation>
    </message>
    <message>
        <source>Move role up</source>
        <translation>Subir rol</translation>
    </message>
    <message>
        <source>Move role down</source>
        <translation>Bajar rol</translation>
    </message>
    <message>
        <source>Delete role</source>
        <translation>Eliminar rol</translation>
    </message>
    <message>
        <source>People and exceptions</source>
        <translation>Personas y excepciones</translation>
    </message>
    <message>
        <source>Roles combine in the order above. Only the owner can delegate trash/restore and permanent deletion.</source>
        <translation>Los roles se combinan según el orden de arriba. Solo el propietario delega papelera/restauración y borrado definitivo.</translation>
    </message>
    <message>
        <source>There are no other people in this group yet.</source>
        <translation>Aún no hay otras personas en este grupo.</translation>
    </message>
    <message>
        <source>Delete the role “%1”? Its people will inherit the remaining rules.</source>
        <translation>¿Eliminar el rol «%1»? Sus personas heredarán las reglas restantes.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>The demo keeps credits as they are.</source>
        <translation>La demo mantiene los créditos tal como están.</translation>
    </message>
    <message>
        <source>Only people who manage the group can change credits.</source>
        <translation>Solo quienes administran el grupo pueden cambiar los créditos.</translation>
    </message>
</context>
<context>
    <name>zidurez::GroupPerformanceDialog</name>
    <message>
        <source>Performance</source>
        <translation>Rendimiento</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>7 days</source>
        <translation>7 días</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 días</translation>
    </message>
    <message>
        <source>90 days</source>
        <translation>90 días</translation>
    </message>
    <message>
        <source>All sprints</source>
        <translation>Todos los sprints</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Filter by people</source>
        <translation>Filtrar por personas</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Limpiar filtros</translation>
    </message>
    <message>
        <source>Couldn&apos;t load performance.</source>
        <translation>No se pudo cargar el rendimiento.</translation>
    </message>
    <message>
        <source>Completed closures</source>
        <translation>Cierres completados</translation>
    </message>
    <message>
        <source>Task credits</source>
        <translation>Créditos de tareas</translation>
    </message>
    <message>
        <source>Credits to people</source>
        <translation>Créditos a personas</translation>
    </message>
    <message>
        <source>No credited closures in this period yet.</source>
        <translation>Aún no hay cierres acreditados en este período.</translation>
    </message>
    <message>
        <source>Daily credits to people</source>
        <translation>Evolución diaria de créditos a personas</translation>
    </message>
    <message>
        <source>Comparison by person</source>
        <translation>Comparación por persona</translation>
    </message>
</context>
<context>
    <name>zidurez::GroupShareDialog</name>
    <message>
        <source>Share document</source>
        <translation>Compartir documento</translation>
    </message>
    <message>
        <source>Share group</source>
        <translation>Compartir grupo</translation>
    </message>
    <message>
        <source>They&apos;ll see: </source>
        <translation>La persona verá: </translation>
    </message>
    <message>
        <source>This project, its sprints and tasks. Documents need separate access.</source>
        <translation>Este proyecto, sus sprints y tareas. Los documentos requieren acceso independiente.</translation>
    </message>
    <message>
        <source>This resource only; linked references keep their own permissions.</source>
        <translation>Solo este recurso; las referencias enlazadas mantienen sus propios permisos.</translation>
    </message>
    <message>
        <source>Person&apos;s email</source>
        <translation>Correo de la persona</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Enter a valid email address.</source>
        <translation>Escribe un correo válido.</translation>
    </message>
    <message>
        <source>Collaborator permissions updated.</source>
        <translation>Permisos del colaborador actualizados.</translation>
    </message>
    <message>
        <source>Invitation sent. The person must accept it in Notifications.</source>
        <translation>Invitación enviada. La persona debe aceptarla en Notificaciones.</translation>
    </message>
    <message>
        <source>Couldn&apos;t share the resource.</source>
        <translation>No se pudo compartir el recurso.</translation>
    </message>
    <message>
        <source>Couldn&apos;t revoke access.</source>
        <translation>No se pudo revocar el acceso.</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Awaiting acceptance</source>
        <translation>Pendiente de aceptación</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Rechazado</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Revocar</translation>
    </message>
    <message>
        <source>Couldn&apos;t change the permission.</source>
        <translation>No se pudo cambiar el permiso.</translation>
    </message>
    <message>
        <source>View only their tasks</source>
        <translation>Ver solo sus tareas</translation>
    </message>
    <message>
        <source>Only tasks assigned to this person and the sprints that contain them.</source>
        <translation>Solo tareas asignadas a esta persona y los sprints que las contienen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the restrictions.</source>
        <translation>No se pudieron guardar las restricciones.</translation>
    </message>
    <message>
        <source>Edit only their tasks</source>
        <translation>Editar solo sus tareas</translation>
    </message>
    <message>
        <source>Turning this on selects Edit. Other visible tasks stay read-only.</source>
        <translation>Al activarlo selecciona Editar. Las demás tareas visibles quedan en solo lectura.</translation>
    </message>
    <message>
        <source>Inherited permissions add up: the broadest one wins.</source>
        <translation>Los permisos heredados se suman: prevalece el permiso más amplio.</translation>
    </message>
    <message>
        <source>Permission</source>
        <translation>Permiso</translation>
    </message>
    <message>
        <source>These options are independent. With restrictions, they can&apos;t reorganize the project or its sprints. “Their tasks” means they&apos;re the assigned owner.</source>
        <translation>Son opciones independientes. Con restricciones no puede reorganizar el proyecto ni sus sprints. «Sus tareas» significa que es la persona responsable asignada.</translation>
    </message>
    <message>
        <source>Sharing...</source>
        <translation>Compartiendo...</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>CURRENT ACCESS</source>
        <translation>ACCESOS ACTUALES</translation>
    </message>
    <message>
        <source>No collaborators yet.</source>
        <translation>Aún no hay colaboradores.</translation>
    </message>
</context>
<context>
    <name>zidurez::InlineAutosaveField</name>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Enter a title.</source>
        <translation>Escribe un título.</translation>
    </message>
</context>
<context>
    <name>zidurez::InlineBlockingReason</name>
    <message>
        <source>Couldn&apos;t save the reason.</source>
        <translation>No se pudo guardar el motivo.</translation>
    </message>
    <message>
        <source>E.g. Waiting for client approval…</source>
        <translation>Ej. Esperando aprobación del cliente…</translation>
    </message>
</context>
<context>
    <name>zidurez::InlineDocumentTitle</name>
    <message>
        <source>Couldn&apos;t save the title.</source>
        <translation>No se pudo guardar el título.</translation>
    </message>
    <message>
        <source>Document title</source>
        <translation>Título del documento</translation>
    </message>
</context>
<context>
    <name>zidurez::InlineTaskDescription</name>
    <message>
        <source>Couldn&apos;t save the description.</source>
        <translation>No se pudo guardar la descripción.</translation>
    </message>
    <message>
        <source>Add a description…</source>
        <translation>Añade una descripción…</translation>
    </message>
</context>
<context>
    <name>zidurez::InlineTaskTitle</name>
    <message>
        <source>Couldn&apos;t save the title.</source>
        <translation>No se pudo guardar el título.</translation>
    </message>
</context>
<context>
    <name>zidurez::Localization</name>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
</context>
<context>
    <name>zidurez::MentionCard</name>
    <message>
        <source>link</source>
        <translation>enlace</translation>
    </message>
</context>
<context>
    <name>zidurez::MvDateGridDialog</name>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Previous year</source>
        <translation>Año anterior</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next year</source>
        <translation>Año siguiente</translation>
    </message>
</context>
<context>
    <name>zidurez::NativeEditorHost</name>
    <message>
        <source>Link</source>
        <translation>Enlace</translation>
    </message>
    <message>
        <source>Remove link</source>
        <translation>Quitar enlace</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Subrayado</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>Tachado</translation>
    </message>
    <message>
        <source>Add row</source>
        <translation>Añadir fila</translation>
    </message>
    <message>
        <source>Add column</source>
        <translation>Añadir columna</translation>
    </message>
    <message>
        <source>Delete row</source>
        <translation>Quitar fila</translation>
    </message>
    <message>
        <source>Delete column</source>
        <translation>Quitar columna</translation>
    </message>
    <message>
        <source>Header row</source>
        <translation>Fila de encabezado</translation>
    </message>
    <message>
        <source>Delete table</source>
        <translation>Borrar tabla</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Lista numerada</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Separador</translation>
    </message>
    <message>
        <source>Write here, or / for commands</source>
        <translation>Escribe aquí, o / para comandos</translation>
    </message>
</context>
<context>
    <name>zidurez::NotesController</name>
    <message>
        <source>This item is no longer available.</source>
        <translation>El recurso ya no está disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the notes.</source>
        <translation>No se pudieron cargar las notas.</translation>
    </message>
    <message>
        <source>Save the draft before posting.</source>
        <translation>Guarda el borrador antes de publicar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the note.</source>
        <translation>No se pudo crear la nota.</translation>
    </message>
    <message>
        <source>The note was posted, but the local draft is still there.</source>
        <translation>La nota se publicó; el borrador local sigue disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the local draft.</source>
        <translation>No se pudo guardar el borrador local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the local draft.</source>
        <translation>No se pudo leer el borrador local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t edit the note.</source>
        <translation>No se pudo editar la nota.</translation>
    </message>
    <message>
        <source>You can&apos;t edit this AI note. Only the account the AI connected with can change it.</source>
        <translation>No puedes editar esta nota de la IA: solo puede cambiarla la cuenta con la que se conectó la IA que la escribió.</translation>
    </message>
    <message>
        <source>Only the author of the note can edit it.</source>
        <translation>Solo quien escribió la nota puede editarla.</translation>
    </message>
    <message>
        <source>This note no longer exists.</source>
        <translation>La nota ya no existe.</translation>
    </message>
    <message>
        <source>The note changed on another device. Check the current text and try again.</source>
        <translation>La nota cambió en otro equipo. Revisa el texto actual e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t edit the note. Try again.</source>
        <translation>No se pudo editar la nota. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the note.</source>
        <translation>No se pudo eliminar la nota.</translation>
    </message>
    <message>
        <source>You can&apos;t delete this AI note. Only the account the AI connected with can delete it.</source>
        <translation>No puedes eliminar esta nota de la IA: solo puede borrarla la cuenta con la que se conectó la IA que la escribió.</translation>
    </message>
    <message>
        <source>Only the author of the note can delete it.</source>
        <translation>Solo quien escribió la nota puede eliminarla.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the note. Try again.</source>
        <translation>No se pudo eliminar la nota. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>You&apos;re offline: the note wasn&apos;t sent.</source>
        <translation>Sin conexión: la nota no se envió.</translation>
    </message>
    <message>
        <source>The note wasn&apos;t sent: you can&apos;t comment here right now.</source>
        <translation>La nota no se envió: ahora no puedes comentar aquí.</translation>
    </message>
</context>
<context>
    <name>zidurez::PresenceListDialog</name>
    <message>
        <source>Who&apos;s here</source>
        <translation>Quién está aquí</translation>
    </message>
    <message>
        <source>Collaborator</source>
        <translation>Colaborador</translation>
    </message>
    <message>
        <source>Editing now</source>
        <translation>Editando ahora</translation>
    </message>
    <message>
        <source>Viewing now</source>
        <translation>Viendo ahora</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>zidurez::QuickOpen</name>
    <message>
        <source>All</source>
        <translation>Todo</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tareas</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendientes</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completadas</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>RECENT</source>
        <translation>RECIENTES</translation>
    </message>
    <message>
        <source>TASKS</source>
        <translation>TAREAS</translation>
    </message>
    <message>
        <source>DOCUMENTS</source>
        <translation>DOCUMENTOS</translation>
    </message>
    <message>
        <source>GROUPS</source>
        <translation>GRUPOS</translation>
    </message>
    <message>
        <source>Search tasks, documents and groups…</source>
        <translation>Buscar tareas, documentos y grupos…</translation>
    </message>
    <message>
        <source>Create task “%1”</source>
        <translation>Crear tarea «%1»</translation>
    </message>
    <message>
        <source>Create task </source>
        <translation>Crear tarea </translation>
    </message>
    <message>
        <source>Create document </source>
        <translation>Crear documento </translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>navigate</source>
        <translation>navegar</translation>
    </message>
    <message>
        <source>switch tab</source>
        <translation>cambiar pestaña</translation>
    </message>
    <message>
        <source>create task</source>
        <translation>crear tarea</translation>
    </message>
    <message>
        <source>open</source>
        <translation>abrir</translation>
    </message>
    <message>
        <source>close</source>
        <translation>cerrar</translation>
    </message>
    <message>
        <source>New task › Group</source>
        <translation>Nueva tarea › Grupo</translation>
    </message>
    <message>
        <source>New task › Group › Column</source>
        <translation>Nueva tarea › Grupo › Columna</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>“%1” · “%2”</source>
        <translation>«%1» · «%2»</translation>
    </message>
    <message>
        <source>Search or create a group…</source>
        <translation>Buscar o crear grupo…</translation>
    </message>
    <message>
        <source>Choose a column…</source>
        <translation>Elegir columna…</translation>
    </message>
    <message>
        <source>No groups found</source>
        <translation>No se encontraron grupos</translation>
    </message>
    <message>
        <source>select</source>
        <translation>elegir</translation>
    </message>
    <message>
        <source>create group and task</source>
        <translation>crear grupo y tarea</translation>
    </message>
    <message>
        <source>back</source>
        <translation>volver</translation>
    </message>
    <message>
        <source>No group (Inbox)</source>
        <translation>Sin grupo (Baúl)</translation>
    </message>
    <message>
        <source>Create the task without assigning it to a group</source>
        <translation>Crear tarea sin asignar a un grupo</translation>
    </message>
    <message>
        <source>Create group </source>
        <translation>Crear grupo </translation>
    </message>
    <message>
        <source>Create a new group and assign the task to it</source>
        <translation>Crear nuevo grupo y asignar la tarea</translation>
    </message>
    <message>
        <source>Column %1</source>
        <translation>Columna %1</translation>
    </message>
    <message>
        <source>New column at the start</source>
        <translation>Nueva columna al inicio</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 grupo</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 grupos</translation>
    </message>
    <message>
        <source>New column at the end</source>
        <translation>Nueva columna al final</translation>
    </message>
</context>
<context>
    <name>zidurez::QuitGuard</name>
    <message>
        <source>Quit and lose unsaved changes?</source>
        <translation>¿Salir y perder los cambios sin guardar?</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>These couldn&apos;t be saved on this device and exist only in memory: %1. Cancel to copy them or to try saving them again.</source>
        <translation>No se pudieron guardar en este dispositivo y solo están en memoria: %1. Cancela para copiarlos o para volver a intentar guardarlos.</translation>
    </message>
    <message>
        <source>Quit and lose them</source>
        <translation>Salir y perderlos</translation>
    </message>
    <message>
        <source>These couldn&apos;t be saved on this device and exist only in memory: %1.</source>
        <translation>No se pudieron guardar en este dispositivo y solo están en memoria: %1.</translation>
    </message>
    <message>
        <source>You can no longer edit these, so what you typed in them exists only in memory: %1.</source>
        <translation>Ya no puedes editarlos, así que lo que escribiste en ellos solo está en memoria: %1.</translation>
    </message>
    <message>
        <source>These are no longer available to you, so what you typed in them exists only in memory: %1.</source>
        <translation>Ya no están disponibles para ti, así que lo que escribiste en ellos solo está en memoria: %1.</translation>
    </message>
    <message>
        <source>Cancel to copy them.</source>
        <translation>Cancela para copiarlos.</translation>
    </message>
    <message>
        <source>Cancel to copy them or to try saving them again.</source>
        <translation>Cancela para copiarlos o para volver a intentar guardarlos.</translation>
    </message>
    <message>
        <source>Sign out and lose unsaved changes?</source>
        <translation>¿Cerrar sesión y perder los cambios sin guardar?</translation>
    </message>
    <message>
        <source>Sign out and lose them</source>
        <translation>Cerrar sesión y perderlos</translation>
    </message>
</context>
<context>
    <name>zidurez::ResourceEditor</name>
    <message>
        <source>Copy draft</source>
        <translation>Copiar borrador</translation>
    </message>
    <message>
        <source>Document not available in this session.</source>
        <translation>Documento no disponible en esta sesión.</translation>
    </message>
    <message>
        <source>Task not available in this session.</source>
        <translation>Tarea no disponible en esta sesión.</translation>
    </message>
    <message>
        <source>The editor is still being validated on this platform.</source>
        <translation>Editor de escritura en validación para esta plataforma.</translation>
    </message>
    <message>
        <source>Content editing isn&apos;t available here.</source>
        <translation>La edición de contenido no está disponible aquí.</translation>
    </message>
    <message>
        <source>Checking private drafts…</source>
        <translation>Revisando borradores privados…</translation>
    </message>
    <message>
        <source>Retry reading the private draft</source>
        <translation>Reintentar lectura del borrador privado</translation>
    </message>
    <message>
        <source>Edit permission is no longer available.</source>
        <translation>El permiso de edición ya no está disponible.</translation>
    </message>
    <message>
        <source>Your draft is saved. Review the conflict before continuing.</source>
        <translation>El borrador está conservado. Revisa el conflicto antes de continuar.</translation>
    </message>
    <message>
        <source>Review server version</source>
        <translation>Revisar versión del servidor</translation>
    </message>
    <message>
        <source>The current content has a structure that isn&apos;t supported yet. Fix it or copy the draft before closing.</source>
        <translation>El contenido actual contiene una estructura aún no compatible. Corrígela o copia el borrador antes de cerrar.</translation>
    </message>
    <message>
        <source>The draft is still in memory. Try saving it on this device again.</source>
        <translation>El borrador sigue en memoria; reintenta guardarlo en este dispositivo.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the server version.</source>
        <translation>No se pudo consultar la versión del servidor.</translation>
    </message>
    <message>
        <source>Discard draft</source>
        <translation>Descartar borrador</translation>
    </message>
    <message>
        <source>This draft can no longer be saved here. Copy it before you discard it.</source>
        <translation>Este borrador ya no se puede guardar aquí. Cópialo antes de descartarlo.</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>What you typed here will be lost.</source>
        <translation>Lo que escribiste aquí se perderá.</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>The web editor can&apos;t run as root with its sandbox on, so the native editor is used.</source>
        <translation>El editor web no puede ejecutarse como root con su aislamiento activo, así que se usa el editor nativo.</translation>
    </message>
    <message>
        <source>Untitled document</source>
        <translation>Documento sin título</translation>
    </message>
    <message>
        <source>Untitled task</source>
        <translation>Tarea sin título</translation>
    </message>
</context>
<context>
    <name>zidurez::ResourceHistoryDialog</name>
    <message>
        <source>Couldn&apos;t restore; the item may have changed. Close and reopen the history.</source>
        <translation>No se pudo restaurar; el recurso puede haber cambiado. Cierra y vuelve a abrir el historial.</translation>
    </message>
    <message>
        <source>Version history</source>
        <translation>Historial de versiones</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Content restored</source>
        <translation>Contenido restaurado</translation>
    </message>
    <message>
        <source>by you</source>
        <translation>por ti</translation>
    </message>
    <message>
        <source>by %1</source>
        <translation>por %1</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueada</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Version from %1</source>
        <translation>Versión del %1</translation>
    </message>
    <message>
        <source>Recover content</source>
        <translation>Recuperar contenido</translation>
    </message>
    <message>
        <source>Recover earlier content from periodic restore points, not every keystroke. Before restoring we also keep the current content.</source>
        <translation>Recupera contenido anterior desde puntos de recuperación periódicos, no cada pulsación. Antes de restaurar conservamos también el contenido actual.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the history.</source>
        <translation>No se pudo cargar el historial.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Restore the content from before the change on %1? The title, status, permissions and links are not changed.</source>
        <translation>¿Restaurar el contenido anterior a la modificación del %1? No se cambian el título, estado, permisos ni relaciones.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Confirm restore</source>
        <translation>Confirmar restauración</translation>
    </message>
    <message>
        <source>Show more (%1)</source>
        <translation>Mostrar más (%1)</translation>
    </message>
    <message>
        <source>There are no earlier versions yet.</source>
        <translation>Todavía no hay versiones anteriores.</translation>
    </message>
</context>
<context>
    <name>zidurez::ResourcePresenceBadge</name>
    <message>
        <source>1 more person here</source>
        <translation>1 persona más aquí</translation>
    </message>
    <message>
        <source>%1 more people here</source>
        <translation>%1 personas más aquí</translation>
    </message>
</context>
<context>
    <name>zidurez::SelectionPicker</name>
    <message>
        <source>Editing is no longer available.</source>
        <translation>La edición ya no está disponible.</translation>
    </message>
    <message>
        <source>Result needs review in Sync.</source>
        <translation>Resultado por revisar en Sincronización.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Descartar cambios</translation>
    </message>
</context>
<context>
    <name>zidurez::SharedScreen</name>
    <message>
        <source>Shared</source>
        <translation>Compartido</translation>
    </message>
    <message>
        <source>Search resource, person or email...</source>
        <translation>Buscar recurso, persona o correo...</translation>
    </message>
    <message>
        <source>Shared resource</source>
        <translation>Recurso compartido</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Gestionar</translation>
    </message>
    <message>
        <source>Only your tasks</source>
        <translation>Solo tus tareas</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Rechazada</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Invitation accepted</source>
        <translation>Invitación aceptada</translation>
    </message>
    <message>
        <source>Invitation declined</source>
        <translation>Invitación rechazada</translation>
    </message>
    <message>
        <source>Couldn&apos;t respond to the invitation</source>
        <translation>No se pudo responder la invitación</translation>
    </message>
    <message>
        <source>Access and invitations.</source>
        <translation>Accesos e invitaciones.</translation>
    </message>
    <message>
        <source>What others shared with you, what you share, and your invitations.</source>
        <translation>Lo que te compartieron, lo que compartes y tus invitaciones.</translation>
    </message>
    <message>
        <source>Shared with me</source>
        <translation>Compartido conmigo</translation>
    </message>
    <message>
        <source>Shared by me</source>
        <translation>Compartido por mí</translation>
    </message>
    <message>
        <source>Pending invitations</source>
        <translation>Invitaciones pendientes</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Nothing matches your search.</source>
        <translation>Nada coincide con la búsqueda.</translation>
    </message>
    <message>
        <source>No pending invitations</source>
        <translation>No tienes invitaciones pendientes</translation>
    </message>
    <message>
        <source>You decide which resources to join.</source>
        <translation>Tú decides en qué recursos participar.</translation>
    </message>
    <message>
        <source>You aren&apos;t sharing anything</source>
        <translation>No compartes ningún recurso</translation>
    </message>
    <message>
        <source>Share a group from its menu to work with other people.</source>
        <translation>Comparte un grupo desde su menú para trabajar con otras personas.</translation>
    </message>
    <message>
        <source>Nothing has been shared with you yet</source>
        <translation>Nadie te ha compartido nada todavía</translation>
    </message>
    <message>
        <source>When you accept an invitation, the resource will show up here with its owner and your role.</source>
        <translation>Cuando aceptes una invitación, el recurso aparecerá aquí con su dueño y tu rol.</translation>
    </message>
</context>
<context>
    <name>zidurez::SimpleSharingDialog</name>
    <message>
        <source>Switch to simple sharing</source>
        <translation>Pasar a compartir simple</translation>
    </message>
    <message>
        <source>The group now uses simple sharing.</source>
        <translation>El grupo pasó a compartir simple.</translation>
    </message>
    <message>
        <source>The list of people changed. We reloaded it: please review it again.</source>
        <translation>La lista de personas cambió. La recargamos: revísala otra vez.</translation>
    </message>
    <message>
        <source>Could not switch to simple sharing</source>
        <translation>No se pudo pasar a compartir simple</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Volver</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Confirm the change</source>
        <translation>Confirma el cambio</translation>
    </message>
    <message>
        <source>Confirm and apply</source>
        <translation>Confirmar y aplicar</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Could not load the list of people.</source>
        <translation>No se pudo cargar la lista de personas.</translation>
    </message>
    <message>
        <source>With simple sharing there are no custom roles or states per role, and everyone who stays sees all the group&apos;s tasks. Choose who stays and who leaves. Nothing changes until you confirm.</source>
        <translation>Con compartir simple no hay roles propios ni estados por rol, y quien quede ve todas las tareas del grupo. Elige a quién dejas y a quién sacas. Nada cambia hasta que confirmes.</translation>
    </message>
    <message>
        <source>There is nobody else in this group.</source>
        <translation>No hay nadie más en este grupo.</translation>
    </message>
    <message>
        <source>Choose Keep or Remove for each person.</source>
        <translation>Elige Dejar o Sacar para cada persona.</translation>
    </message>
    <message>
        <source>Pending invitation</source>
        <translation>Invitación pendiente</translation>
    </message>
    <message>
        <source>Access through tasks or sprints</source>
        <translation>Acceso por tareas o sprints</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Dejar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Sacar</translation>
    </message>
    <message>
        <source>Now: </source>
        <translation>Hoy: </translation>
    </message>
    <message>
        <source>After: </source>
        <translation>Después: </translation>
    </message>
    <message>
        <source>With simple sharing they would see or do more than now.</source>
        <translation>Con compartir simple verá o podrá hacer más que hoy.</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <source>Staying %1 · Leaving %2</source>
        <translation>Quedan %1 · Salen %2</translation>
    </message>
    <message>
        <source>Everyone who stays will see all the group&apos;s tasks with the chosen level. Custom roles and states per role stop applying. Everyone who leaves loses access to the group.</source>
        <translation>Quienes quedan verán todas las tareas del grupo con el nivel elegido. Los roles propios y los estados por rol dejan de aplicarse. Quienes salen pierden el acceso al grupo.</translation>
    </message>
    <message>
        <source>Staying</source>
        <translation>Quedan</translation>
    </message>
    <message>
        <source>Leaving</source>
        <translation>Salen</translation>
    </message>
</context>
<context>
    <name>zidurez::SprintDragHandle</name>
    <message>
        <source>Sort %1</source>
        <translation>Ordenar %1</translation>
    </message>
</context>
<context>
    <name>zidurez::SubtasksEditor</name>
    <message>
        <source>Drag to reorder</source>
        <translation>Arrastrar para reordenar</translation>
    </message>
    <message>
        <source>Delete subtask</source>
        <translation>Eliminar subtarea</translation>
    </message>
    <message>
        <source>Mark as pending</source>
        <translation>Marcar pendiente</translation>
    </message>
    <message>
        <source>Complete subtask</source>
        <translation>Completar subtarea</translation>
    </message>
    <message>
        <source>Start subtask</source>
        <translation>Iniciar subtarea</translation>
    </message>
    <message>
        <source>Add description</source>
        <translation>Añadir descripción</translation>
    </message>
    <message>
        <source>Edit description</source>
        <translation>Editar descripción</translation>
    </message>
    <message>
        <source>Subtasks</source>
        <translation>Sub-tareas</translation>
    </message>
    <message>
        <source>Refresh to load subtasks.</source>
        <translation>Actualiza para cargar subtareas.</translation>
    </message>
    <message>
        <source>Add subtask</source>
        <translation>Añadir subtarea</translation>
    </message>
    <message>
        <source>Refresh to confirm the data before editing.</source>
        <translation>Actualiza para confirmar los datos antes de editar.</translation>
    </message>
    <message>
        <source>Subtask description</source>
        <translation>Descripción de la subtarea</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Subtask deleted</source>
        <translation>Subtarea eliminada</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>Remove description</source>
        <translation>Quitar descripción</translation>
    </message>
</context>
<context>
    <name>zidurez::TagManagerDialog</name>
    <message>
        <source>Manage tags</source>
        <translation>Gestionar etiquetas</translation>
    </message>
    <message>
        <source>New tag</source>
        <translation>Nueva etiqueta</translation>
    </message>
    <message>
        <source>Create tag</source>
        <translation>Crear etiqueta</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>No tags yet</source>
        <translation>No hay etiquetas aún</translation>
    </message>
    <message>
        <source>Move %1 up</source>
        <translation>Subir %1</translation>
    </message>
    <message>
        <source>Move %1 down</source>
        <translation>Bajar %1</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>Editar %1</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>Eliminar %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the tag.</source>
        <translation>No se pudo crear la etiqueta.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the tag.</source>
        <translation>No se pudo guardar la etiqueta.</translation>
    </message>
    <message>
        <source>Couldn&apos;t change the order.</source>
        <translation>No se pudo cambiar el orden.</translation>
    </message>
    <message>
        <source>Delete tag</source>
        <translation>Eliminar etiqueta</translation>
    </message>
    <message>
        <source>“%1” will be removed from your tasks and documents.</source>
        <translation>Se quitará «%1» de tus tareas y documentos.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the tag.</source>
        <translation>No se pudo eliminar la etiqueta.</translation>
    </message>
</context>
<context>
    <name>zidurez::TapToEditContent</name>
    <message>
        <source>Tap to write</source>
        <translation>Toca para escribir</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskAssigneePicker</name>
    <message>
        <source>Assignees</source>
        <translation>Responsables</translation>
    </message>
    <message>
        <source>No assignee</source>
        <translation>Sin responsable</translation>
    </message>
    <message>
        <source>1 assignee</source>
        <translation>1 responsable</translation>
    </message>
    <message>
        <source>%1 assignees</source>
        <translation>%1 responsables</translation>
    </message>
    <message>
        <source>Select assignees</source>
        <translation>Seleccionar responsables</translation>
    </message>
    <message>
        <source>Assignment unavailable</source>
        <translation>Asignación no disponible</translation>
    </message>
    <message>
        <source>Assignee unavailable</source>
        <translation>Responsable no disponible</translation>
    </message>
    <message>
        <source>Remove to save the assignment</source>
        <translation>Quitar para guardar la asignación</translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation>1 seleccionado</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 seleccionados</translation>
    </message>
    <message>
        <source>1 assignee with no profile available</source>
        <translation>1 responsable sin perfil disponible</translation>
    </message>
    <message>
        <source>%1 assignees with no profile available</source>
        <translation>%1 responsables sin perfil disponible</translation>
    </message>
    <message>
        <source>1 with no profile available</source>
        <translation>1 sin perfil disponible</translation>
    </message>
    <message>
        <source>%1 with no profile available</source>
        <translation>%1 sin perfil disponible</translation>
    </message>
    <message>
        <source>There is a conflict. Check Sync.</source>
        <translation>Hay un conflicto. Revisa Sincronización.</translation>
    </message>
    <message>
        <source>Result needs review. Refresh the task.</source>
        <translation>Resultado por revisar. Actualiza la tarea.</translation>
    </message>
    <message>
        <source>There are unsaved assignee changes.</source>
        <translation>Hay cambios de responsables sin guardar.</translation>
    </message>
    <message>
        <source>Current task assignment: </source>
        <translation>Asignación actual de la tarea: </translation>
    </message>
    <message>
        <source>Close menu</source>
        <translation>Cerrar menú</translation>
    </message>
    <message>
        <source>Name or email…</source>
        <translation>Nombre o correo…</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Loading assignees</source>
        <translation>Cargando responsables</translation>
    </message>
    <message>
        <source>Saving assignees</source>
        <translation>Guardando responsables</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskAssigneesController</name>
    <message>
        <source>Service unavailable.</source>
        <translation>Servicio no disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load assignees or the draft.</source>
        <translation>No se pudo cargar responsables o el borrador.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the assignee directory.</source>
        <translation>No se pudo comprobar el directorio de responsables.</translation>
    </message>
    <message>
        <source>The assignment changed. Review it before saving.</source>
        <translation>La asignación cambió; revisa antes de guardar.</translation>
    </message>
    <message>
        <source>Some assignees no longer have access. Remove them from the selection to save.</source>
        <translation>Hay responsables que ya no tienen acceso. Quítalos de la selección para guardar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the assignment.</source>
        <translation>No se pudo guardar la asignación.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskContentEditor</name>
    <message>
        <source>Content editing isn&apos;t available here.</source>
        <translation>La edición de contenido no está disponible aquí.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskContentReadOnlyNotice</name>
    <message>
        <source>This content uses formatting the app editor doesn&apos;t support yet. Edit it on the web so you don&apos;t lose it.</source>
        <translation>Este contenido tiene formato que el editor de la app aún no soporta; edítalo en la web para no perderlo.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>The original content stays saved.</source>
        <translation>El contenido original permanece guardado.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskDateDialog</name>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Mañana</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskDetail</name>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>Not set</source>
        <translation>Sin definir</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>This task is no longer available.</source>
        <translation>Esta tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Open notes in the main window</source>
        <translation>Abrir notas en la ventana principal</translation>
    </message>
    <message>
        <source>Move to trash</source>
        <translation>Enviar a papelera</translation>
    </message>
    <message>
        <source>Open in tab</source>
        <translation>Abrir en pestaña</translation>
    </message>
    <message>
        <source>Close tab</source>
        <translation>Cerrar pestaña</translation>
    </message>
    <message>
        <source>Task details</source>
        <translation>Detalles de la tarea</translation>
    </message>
    <message>
        <source>Couldn’t complete</source>
        <translation>No se pudo completar</translation>
    </message>
    <message>
        <source>Change status</source>
        <translation>Cambiar estado</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Saving status</source>
        <translation>Guardando estado</translation>
    </message>
    <message>
        <source>Change urgency</source>
        <translation>Cambiar urgencia</translation>
    </message>
    <message>
        <source>Urgency</source>
        <translation>Urgencia</translation>
    </message>
    <message>
        <source>Schedule date and time</source>
        <translation>Programar fecha y hora</translation>
    </message>
    <message>
        <source>Saving date</source>
        <translation>Guardando fecha</translation>
    </message>
    <message>
        <source>Repeat unavailable</source>
        <translation>Repetición no disponible</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
    <message>
        <source>Search group…</source>
        <translation>Buscar grupo…</translation>
    </message>
    <message>
        <source>No groups</source>
        <translation>Sin grupos</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>No sprint</source>
        <translation>Sin sprint</translation>
    </message>
    <message>
        <source>Search sprint…</source>
        <translation>Buscar sprint…</translation>
    </message>
    <message>
        <source>No sprints</source>
        <translation>Sin sprints</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Assignees</source>
        <translation>Responsables</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Blocking</source>
        <translation>Bloqueante</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>Flujo</translation>
    </message>
    <message>
        <source>Reason or impact of the block</source>
        <translation>Motivo o impacto del bloqueo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>TASK</source>
        <translation>TAREA</translation>
    </message>
    <message>
        <source>Couldn’t confirm the last change. Refresh the task to see its actual status.</source>
        <translation>No se pudo confirmar el último cambio. Actualiza la tarea para ver su estado real.</translation>
    </message>
    <message>
        <source>Refresh status</source>
        <translation>Actualizar estado</translation>
    </message>
    <message>
        <source>Date unavailable</source>
        <translation>Fecha no disponible</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>Couldn’t save the repeat draft on this device.</source>
        <translation>No se pudo guardar el borrador de la repetición en este dispositivo.</translation>
    </message>
    <message>
        <source>Retry saving draft</source>
        <translation>Reintentar guardar borrador</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>Editar tarea</translation>
    </message>
    <message>
        <source>Task notes</source>
        <translation>Notas de la tarea</translation>
    </message>
    <message>
        <source>Version history</source>
        <translation>Historial de versiones</translation>
    </message>
    <message>
        <source>Edit in the main window</source>
        <translation>Editar en la ventana principal</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskDragHandle</name>
    <message>
        <source>Drag task</source>
        <translation>Arrastrar tarea</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskForm</name>
    <message>
        <source>New task</source>
        <translation>Nueva Tarea</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>Editar tarea</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Task title</source>
        <translation>Título de la tarea</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítica</translation>
    </message>
    <message>
        <source>Urgency</source>
        <translation>Urgencia</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>YYYY-MM-DD</source>
        <translation>AAAA-MM-DD</translation>
    </message>
    <message>
        <source>Pick date</source>
        <translation>Elegir fecha</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Sprint</source>
        <translation>Sprint</translation>
    </message>
    <message>
        <source>Assignees</source>
        <translation>Responsables</translation>
    </message>
    <message>
        <source>No permission to assign</source>
        <translation>Sin permiso para asignar</translation>
    </message>
    <message>
        <source>Your access to this destination doesn&apos;t allow assigning people.</source>
        <translation>Tu acceso a este destino no permite asignar responsables.</translation>
    </message>
    <message>
        <source>Short description</source>
        <translation>Descripción breve</translation>
    </message>
    <message>
        <source>Permission to save to this destination hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para guardar en este destino.</translation>
    </message>
    <message>
        <source>Review pending action</source>
        <translation>Revisar acción pendiente</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>This task is no longer available.</source>
        <translation>Esta tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>Name or email…</source>
        <translation>Nombre o correo…</translation>
    </message>
    <message>
        <source>Loading people…</source>
        <translation>Cargando personas…</translation>
    </message>
    <message>
        <source>No one has access to this destination</source>
        <translation>Nadie con acceso a este destino</translation>
    </message>
    <message>
        <source>No assignees</source>
        <translation>Sin responsables</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Sin grupo</translation>
    </message>
    <message>
        <source>No sprint</source>
        <translation>Sin sprint</translation>
    </message>
    <message>
        <source>Add or remove…</source>
        <translation>Agregar o quitar…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Create task</source>
        <translation>Crear Tarea</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Guardar cambios</translation>
    </message>
    <message>
        <source>%1 was removed: they don&apos;t have access to this destination.</source>
        <translation>Se quitó a %1: no tiene acceso a este destino.</translation>
    </message>
    <message>
        <source>%1 assignees without access to this destination were removed.</source>
        <translation>Se quitaron %1 responsables sin acceso a este destino.</translation>
    </message>
    <message>
        <source>Enter a title.</source>
        <translation>Escribe un título.</translation>
    </message>
    <message>
        <source>Use a valid date in YYYY-MM-DD format.</source>
        <translation>Usa una fecha válida con formato AAAA-MM-DD.</translation>
    </message>
    <message>
        <source>This draft can no longer be saved here. Copy it or discard it before closing.</source>
        <translation>Este borrador ya no se puede guardar aquí. Cópialo o descártalo antes de cerrar.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskRecurrenceController</name>
    <message>
        <source>Couldn&apos;t read the recurrence draft.</source>
        <translation>No se pudo leer el borrador de repetición.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the recurrence on this device.</source>
        <translation>No se pudo guardar la repetición en el dispositivo.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskRecurrencePicker</name>
    <message>
        <source>Repeat</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>weeks</source>
        <translation>semanas</translation>
    </message>
    <message>
        <source>months</source>
        <translation>meses</translation>
    </message>
    <message>
        <source>days</source>
        <translation>días</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Cada</translation>
    </message>
    <message>
        <source>Repeat interval</source>
        <translation>Intervalo de repetición</translation>
    </message>
    <message>
        <source>Also reset subtasks</source>
        <translation>Reiniciar también las subtareas</translation>
    </message>
    <message>
        <source>Counts from when you complete it. The same task reopens, and the next date becomes its due date. It does not change the editor content or checklists.</source>
        <translation>Cuenta desde que la completes. Se reabre la misma tarea; la siguiente fecha será su fecha límite. No modifica el contenido ni las checklists del editor.</translation>
    </message>
    <message>
        <source>Does not repeat</source>
        <translation>No se repite</translation>
    </message>
    <message>
        <source>Every X days</source>
        <translation>Cada X días</translation>
    </message>
    <message>
        <source>Every X weeks</source>
        <translation>Cada X semanas</translation>
    </message>
    <message>
        <source>Every X months</source>
        <translation>Cada X meses</translation>
    </message>
    <message>
        <source>Loading recurrence</source>
        <translation>Cargando recurrencia</translation>
    </message>
    <message>
        <source>Saving recurrence</source>
        <translation>Guardando recurrencia</translation>
    </message>
    <message>
        <source>Next reopening: </source>
        <translation>Próxima apertura: </translation>
    </message>
    <message>
        <source>Recent cycles (%1)</source>
        <translation>Últimos ciclos (%1)</translation>
    </message>
    <message>
        <source>Reopened: </source>
        <translation>Reabierta: </translation>
    </message>
    <message>
        <source>Author not recorded</source>
        <translation>Autor no registrado</translation>
    </message>
    <message>
        <source>Completed: </source>
        <translation>Completada: </translation>
    </message>
    <message>
        <source>Date unavailable</source>
        <translation>Fecha no disponible</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskScheduleController</name>
    <message>
        <source>Service unavailable.</source>
        <translation>Servicio no disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the task version.</source>
        <translation>No se pudo comprobar la versión de la tarea.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the schedule draft.</source>
        <translation>No se pudo leer el borrador de horario.</translation>
    </message>
    <message>
        <source>Go online and refresh before saving the schedule.</source>
        <translation>Conéctate y actualiza antes de guardar el horario.</translation>
    </message>
    <message>
        <source>Review the pending action before changing the date.</source>
        <translation>Revisa la acción pendiente antes de cambiar la fecha.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recover the pending draft.</source>
        <translation>No se pudo recuperar el borrador pendiente.</translation>
    </message>
    <message>
        <source>Choose a valid date.</source>
        <translation>Selecciona una fecha válida.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the proposed date. Review the draft.</source>
        <translation>No se pudo guardar la fecha propuesta; revisa el borrador.</translation>
    </message>
    <message>
        <source>The task changed. Reopen the form.</source>
        <translation>La tarea cambió; vuelve a abrir el formulario.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the schedule draft.</source>
        <translation>No se pudo guardar el borrador de horario.</translation>
    </message>
    <message>
        <source>Recover the saved confirmation before trying again.</source>
        <translation>Recupera la confirmación guardada antes de repetir.</translation>
    </message>
    <message>
        <source>Check the date, time, time zone and duration.</source>
        <translation>Revisa fecha, hora, zona y duración.</translation>
    </message>
    <message>
        <source>Wait for or review this task&apos;s pending changes.</source>
        <translation>Espera o revisa los cambios pendientes de esta tarea.</translation>
    </message>
    <message>
        <source>The draft changed. Review it again.</source>
        <translation>El borrador cambió; vuelve a revisarlo.</translation>
    </message>
    <message>
        <source>The schedule changed. Review the current version.</source>
        <translation>El horario cambió; revisa la versión actual.</translation>
    </message>
    <message>
        <source>Uncertain result. Check the schedule before trying again.</source>
        <translation>Resultado incierto: revisa el horario antes de repetir.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the schedule.</source>
        <translation>No se pudo guardar el horario.</translation>
    </message>
    <message>
        <source>Couldn&apos;t review the schedule.</source>
        <translation>No se pudo revisar el horario.</translation>
    </message>
    <message>
        <source>The schedule changed. Review it again.</source>
        <translation>El horario cambió; vuelve a revisarlo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t confirm the review.</source>
        <translation>No se pudo confirmar la revisión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t archive the local review.</source>
        <translation>No se pudo archivar la revisión local.</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskScheduleDialog</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>This task is no longer available.</source>
        <translation>Esta tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>The due date and time set the start of the Google Calendar event when the task is assigned to you and your account is connected.</source>
        <translation>La fecha y hora de entrega marcan el inicio del evento en Google Calendar cuando tienes la tarea asignada y conectaste tu cuenta.</translation>
    </message>
    <message>
        <source>Choose date</source>
        <translation>Elegir fecha</translation>
    </message>
    <message>
        <source>Choose time</source>
        <translation>Elegir hora</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha de entrega</translation>
    </message>
    <message>
        <source>Due time</source>
        <translation>Hora de entrega</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zona horaria</translation>
    </message>
    <message>
        <source>Google Calendar duration (minutes)</source>
        <translation>Duración en Google Calendar (minutos)</translation>
    </message>
    <message>
        <source>Leave the time empty for an all-day event. Dragging a task only changes its schedule, not its status or assignment.</source>
        <translation>Deja la hora vacía para un evento de día completo. Arrastrar una tarea solo cambia su programación, no su estado ni su asignación.</translation>
    </message>
    <message>
        <source>Retry saving draft</source>
        <translation>Reintentar guardar borrador</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Reload version</source>
        <translation>Recargar versión</translation>
    </message>
    <message>
        <source>Use current version</source>
        <translation>Usar versión actual</translation>
    </message>
    <message>
        <source>Save schedule</source>
        <translation>Guardar programación</translation>
    </message>
    <message>
        <source>Schedule: </source>
        <translation>Programar: </translation>
    </message>
    <message>
        <source>Access unavailable</source>
        <translation>Acceso no disponible</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the schedule.</source>
        <translation>No se pudo cargar la programación.</translation>
    </message>
    <message>
        <source>Current version in Zidurez: </source>
        <translation>Versión actual en Zidurez: </translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
    </message>
    <message>
        <source>All day</source>
        <translation>Todo el día</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Apply my schedule</source>
        <translation>Aplicar mi programación</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the draft.</source>
        <translation>No se pudo guardar el borrador.</translation>
    </message>
    <message>
        <source>Check the details and save the draft before closing.</source>
        <translation>Revisa los datos y guarda el borrador antes de cerrar.</translation>
    </message>
    <message>
        <source>Write the due date as DD/MM/YYYY, for example 05/03/2025.</source>
        <translation>Escribe la fecha de entrega como DD/MM/AAAA, por ejemplo 05/03/2025.</translation>
    </message>
    <message>
        <source>“%1” has no month %2: write the day, then the month and the year (DD/MM/YYYY).</source>
        <translation>«%1» no tiene mes %2: escribe el día, luego el mes y el año (DD/MM/AAAA).</translation>
    </message>
    <message>
        <source>“%1” is not a day of the calendar: that month has no day %2.</source>
        <translation>«%1» no es un día del calendario: ese mes no tiene día %2.</translation>
    </message>
    <message>
        <source>DD/MM/YYYY</source>
        <translation>DD/MM/AAAA</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskTagPicker</name>
    <message>
        <source>Tags unavailable</source>
        <translation>Etiquetas no disponibles</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Search…</source>
        <translation>Buscar…</translation>
    </message>
    <message>
        <source>Tag unavailable</source>
        <translation>Etiqueta no disponible</translation>
    </message>
    <message>
        <source>Current tags: </source>
        <translation>Etiquetas actuales: </translation>
    </message>
    <message>
        <source>No tags</source>
        <translation>Sin etiquetas</translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation>1 seleccionada</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 seleccionadas</translation>
    </message>
    <message>
        <source>Task change in conflict. Check Sync.</source>
        <translation>Cambio de tarea en conflicto. Revisa Sincronización.</translation>
    </message>
    <message>
        <source>Tag creation needs review in Sync.</source>
        <translation>Creación de etiqueta por revisar en Sincronización.</translation>
    </message>
    <message>
        <source>A tag was created but isn&apos;t applied to the task yet.</source>
        <translation>Se creó una etiqueta que aún no está aplicada a la tarea.</translation>
    </message>
    <message>
        <source>There are unsaved tag changes.</source>
        <translation>Hay cambios de etiquetas sin guardar.</translation>
    </message>
    <message>
        <source>Remove tag </source>
        <translation>Quitar etiqueta </translation>
    </message>
    <message>
        <source>Clear tags</source>
        <translation>Limpiar etiquetas</translation>
    </message>
    <message>
        <source>Create “%1”</source>
        <translation>Crear «%1»</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message>
        <source>Loading tags</source>
        <translation>Cargando etiquetas</translation>
    </message>
    <message>
        <source>Saving tags</source>
        <translation>Guardando etiquetas</translation>
    </message>
    <message>
        <source>Recover created tag</source>
        <translation>Recuperar etiqueta creada</translation>
    </message>
</context>
<context>
    <name>zidurez::TaskTagsController</name>
    <message>
        <source>Service unavailable.</source>
        <translation>Servicio no disponible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the catalog or the draft.</source>
        <translation>No se pudo cargar el catálogo o el borrador.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the tag catalog.</source>
        <translation>No se pudo comprobar el catálogo de etiquetas.</translation>
    </message>
    <message>
        <source>The tags changed. Review them before saving.</source>
        <translation>Las etiquetas cambiaron; revisa antes de guardar.</translation>
    </message>
    <message>
        <source>Some tags are no longer available. Remove them from the selection to save.</source>
        <translation>Hay etiquetas no disponibles. Quítalas de la selección para guardar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the tags.</source>
        <translation>No se pudo guardar las etiquetas.</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep the new tag. Reopen the form.</source>
        <translation>No se pudo conservar la etiqueta creada; vuelve a abrir el formulario.</translation>
    </message>
    <message>
        <source>Recover the tag you just created before creating another.</source>
        <translation>Recupera la etiqueta creada antes de intentar otra creación.</translation>
    </message>
    <message>
        <source>Tag created, but the selection couldn&apos;t be kept on this device.</source>
        <translation>Etiqueta creada; no se pudo conservar la selección en el dispositivo.</translation>
    </message>
    <message>
        <source>Creation pending review. Check the catalog before continuing.</source>
        <translation>Creación pendiente de revisión. Comprueba el catálogo antes de continuar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the tag.</source>
        <translation>No se pudo crear la etiqueta.</translation>
    </message>
</context>
<context>
    <name>zidurez::UnreadableContentNotice</name>
    <message>
        <source>This content couldn&apos;t be read safely, so it is shown as it was stored and can&apos;t be edited here.</source>
        <translation>Este contenido no se pudo leer de forma segura, así que se muestra tal como se guardó y no se puede editar aquí.</translation>
    </message>
    <message>
        <source>Stored text: %1 bytes</source>
        <translation>Texto guardado: %1 bytes</translation>
    </message>
    <message>
        <source>Copy text</source>
        <translation>Copiar texto</translation>
    </message>
</context>
<context>
    <name>zidurez::WorkflowToggle</name>
    <message>
        <source>Remove from Flow</source>
        <translation>Quitar del flujo</translation>
    </message>
    <message>
        <source>Add to Flow</source>
        <translation>Agregar al flujo</translation>
    </message>
    <message>
        <source>In Flow</source>
        <translation>En flujo de trabajo</translation>
    </message>
</context>
<context>
    <name>zidurez::ZenSubtasks</name>
    <message>
        <source>Status: %1. %2</source>
        <translation>Estado: %1. %2</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completada</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Mark as pending</source>
        <translation>Marcar pendiente</translation>
    </message>
    <message>
        <source>Complete subtask</source>
        <translation>Completar subtarea</translation>
    </message>
    <message>
        <source>Start subtask</source>
        <translation>Iniciar subtarea</translation>
    </message>
</context>
<context>
    <name>zidurez::ZenSubtasksChevron</name>
    <message>
        <source>Collapse subtasks</source>
        <translation>Plegar subtareas</translation>
    </message>
    <message>
        <source>Show subtasks</source>
        <translation>Ver subtareas</translation>
    </message>
    <message>
        <source>Subtasks: %1 of %2 completed</source>
        <translation>Subtareas: %1 de %2 completadas</translation>
    </message>
</context>
<context>
    <name>zidurez::ZidurezController</name>
    <message>
        <source>The request couldn&apos;t be completed.</source>
        <translation>No se pudo completar la solicitud.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the secure local copy.</source>
        <translation>No se pudo guardar la copia local segura.</translation>
    </message>
    <message>
        <source>There&apos;s no local copy available. Connect to load your account.</source>
        <translation>No hay una copia local disponible. Conéctate para cargar la cuenta.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recover this device&apos;s preferences.</source>
        <translation>No se pudieron recuperar las preferencias del dispositivo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete sign-in.</source>
        <translation>No se pudo completar el acceso.</translation>
    </message>
    <message>
        <source>Google sign-in isn&apos;t available on this device.</source>
        <translation>El acceso con Google no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Sign in with Apple isn&apos;t available on this device.</source>
        <translation>Iniciar sesión con Apple no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>Creating accounts isn&apos;t available here.</source>
        <translation>Crear cuentas no está disponible aquí.</translation>
    </message>
    <message>
        <source>Sign in to delete your account.</source>
        <translation>Inicia sesión para eliminar tu cuenta.</translation>
    </message>
    <message>
        <source>Your session ended and we erased the data on this device. If your account still exists, sign in and delete it again.</source>
        <translation>La sesión terminó y borramos los datos de este dispositivo. Si tu cuenta sigue existiendo, inicia sesión y vuelve a eliminarla.</translation>
    </message>
    <message>
        <source>Your account was deleted and we erased its data from this device.</source>
        <translation>Tu cuenta fue eliminada y borramos sus datos de este dispositivo.</translation>
    </message>
    <message>
        <source>You&apos;re offline: changes will be sent when you reconnect.</source>
        <translation>Sin conexión: los cambios se enviarán al reconectar.</translation>
    </message>
    <message>
        <source>Review the pending schedule before editing this task.</source>
        <translation>Revisa el horario pendiente antes de editar esta tarea.</translation>
    </message>
    <message>
        <source>Secure storage isn&apos;t available; keep the change and try again.</source>
        <translation>El almacenamiento seguro no está disponible; conserva el cambio e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the change on this device.</source>
        <translation>No se pudo guardar el cambio en este dispositivo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the change on this device.</source>
        <comment>task write</comment>
        <translation>No se pudo guardar el cambio en el dispositivo.</translation>
    </message>
    <message>
        <source>Change saved on this device; waiting to sync.</source>
        <translation>Cambio guardado en este dispositivo; pendiente de sincronización.</translation>
    </message>
    <message>
        <source>Permission or data for this action hasn&apos;t been confirmed.</source>
        <translation>No hay permiso o datos confirmados para esta acción.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the local draft.</source>
        <translation>No se pudo actualizar el borrador local.</translation>
    </message>
    <message>
        <source>Subtask</source>
        <translation>Subtarea</translation>
    </message>
    <message>
        <source>AI alert</source>
        <translation>Aviso de IA</translation>
    </message>
    <message>
        <source>Edit permission for this document hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para editar este documento.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the draft on this device.</source>
        <translation>No se pudo guardar el borrador en el dispositivo.</translation>
    </message>
    <message>
        <source>Edit permission for this task hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para editar esta tarea.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the local draft.</source>
        <translation>No se pudo guardar el borrador local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the local draft.</source>
        <translation>No se pudo leer el borrador local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t discard the local draft.</source>
        <translation>No se pudo descartar el borrador local.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the private draft.</source>
        <translation>No se pudo guardar el borrador privado.</translation>
    </message>
    <message>
        <source>Sync isn&apos;t available.</source>
        <translation>La sincronización no está disponible.</translation>
    </message>
    <message>
        <source>The conflict isn&apos;t available.</source>
        <translation>El conflicto no está disponible.</translation>
    </message>
    <message>
        <source>Permission to review this resource hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para revisar este recurso.</translation>
    </message>
    <message>
        <source>Your session changed.</source>
        <translation>La sesión cambió.</translation>
    </message>
    <message>
        <source>Your access changed during the check.</source>
        <translation>El acceso cambió durante la consulta.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the resource.</source>
        <translation>No se pudo comprobar el recurso.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the remote version.</source>
        <translation>No se pudo comprobar la versión remota.</translation>
    </message>
    <message>
        <source>There&apos;s no conflict available.</source>
        <translation>No hay conflicto disponible.</translation>
    </message>
    <message>
        <source>The resource changed; review it again.</source>
        <translation>El recurso cambió; vuelve a revisarlo.</translation>
    </message>
    <message>
        <source>Draft saved; waiting to sync.</source>
        <translation>Borrador guardado; pendiente de sincronización.</translation>
    </message>
    <message>
        <source>Couldn&apos;t resolve the conflict.</source>
        <translation>No se pudo resolver el conflicto.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the permissions.</source>
        <translation>No se pudo comprobar los permisos.</translation>
    </message>
    <message>
        <source>The task is no longer available.</source>
        <translation>La tarea ya no está disponible.</translation>
    </message>
    <message>
        <source>Check the selected values.</source>
        <translation>Revisa los valores seleccionados.</translation>
    </message>
    <message>
        <source>You no longer have permission to apply this change.</source>
        <translation>Ya no tienes permiso para aplicar este cambio.</translation>
    </message>
    <message>
        <source>Your access or the draft changed; review again.</source>
        <translation>El acceso o el borrador cambió; vuelve a revisar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check the catalog.</source>
        <translation>No se pudo comprobar el catálogo.</translation>
    </message>
    <message>
        <source>Some tags aren&apos;t available; check your selection.</source>
        <translation>Hay etiquetas no disponibles; revisa la selección.</translation>
    </message>
    <message>
        <source>Some assignees don&apos;t have access; check your selection.</source>
        <translation>Hay responsables sin acceso; revisa la selección.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Refresh and review the card before continuing.</source>
        <translation>Actualiza y revisa la tarjeta antes de continuar.</translation>
    </message>
    <message>
        <source>Invalid rating.</source>
        <translation>Calificación inválida.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the review.</source>
        <translation>No se pudo guardar el repaso.</translation>
    </message>
    <message>
        <source>You don&apos;t have access, or an action is pending review.</source>
        <translation>No hay acceso o hay una acción pendiente de revisión.</translation>
    </message>
    <message>
        <source>At least one table must stay visible.</source>
        <translation>Debe quedar al menos una tabla visible.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save.</source>
        <translation>No se pudo guardar.</translation>
    </message>
    <message>
        <source>1 Canvas change that depended on an action pending review was discarded.</source>
        <translation>Se descartó 1 cambio del canvas que dependía de una acción pendiente de revisión.</translation>
    </message>
    <message>
        <source>%1 Canvas changes that depended on an action pending review were discarded.</source>
        <translation>Se descartaron %1 cambios del canvas que dependían de una acción pendiente de revisión.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sync a Canvas change.</source>
        <translation>No se pudo sincronizar un cambio del canvas.</translation>
    </message>
    <message>
        <source>An action is pending review; refresh before continuing.</source>
        <translation>Acción pendiente de revisión; actualiza antes de continuar.</translation>
    </message>
    <message>
        <source> (Copy)</source>
        <translation> (Copia)</translation>
    </message>
    <message>
        <source>Wait for or review the pending actions.</source>
        <translation>Espera o revisa las acciones pendientes.</translation>
    </message>
    <message>
        <source>Wait for it to finish being created before changing it.</source>
        <translation>Espera a que termine de crearse antes de modificarlo.</translation>
    </message>
    <message>
        <source>It&apos;s being created; the local draft is still available.</source>
        <translation>Se está creando; el borrador local sigue disponible.</translation>
    </message>
    <message>
        <source>Refresh the resource before continuing.</source>
        <translation>Actualiza el recurso antes de continuar.</translation>
    </message>
    <message>
        <source>The action was confirmed; the local draft is still available.</source>
        <translation>La acción se confirmó; el borrador local sigue disponible.</translation>
    </message>
    <message>
        <source>Permission to create here hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para crear en este destino.</translation>
    </message>
    <message>
        <source>Permission to assign people hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para asignar responsables.</translation>
    </message>
    <message>
        <source>The selected status isn&apos;t in the account&apos;s catalog or doesn&apos;t match the category.</source>
        <translation>El estado seleccionado no pertenece al catálogo de la cuenta o no coincide con la categoría.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the task on this device.</source>
        <translation>No se pudo guardar la tarea en el dispositivo.</translation>
    </message>
    <message>
        <source>Permission to edit tags hasn&apos;t been confirmed, or the catalog isn&apos;t available.</source>
        <translation>No hay permiso confirmado o catálogo disponible para editar etiquetas.</translation>
    </message>
    <message>
        <source>Review the pending time before changing it.</source>
        <translation>Revisa el tiempo pendiente antes de modificarlo.</translation>
    </message>
    <message>
        <source>Refresh and review the task before continuing.</source>
        <translation>Actualiza y revisa la tarea antes de continuar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t prepare the change.</source>
        <translation>No se pudo preparar el cambio.</translation>
    </message>
    <message>
        <source>Wait for the update to finish.</source>
        <translation>Espera a que termine la actualización.</translation>
    </message>
    <message>
        <source>Refresh the list and check the status before trying again.</source>
        <translation>Actualiza la lista y revisa el estado antes de volver a intentarlo.</translation>
    </message>
    <message>
        <source>This status change isn&apos;t allowed.</source>
        <translation>Este cambio de estado no está permitido.</translation>
    </message>
    <message>
        <source>Invalid subtask or status.</source>
        <translation>Subtarea o estado inválido.</translation>
    </message>
    <message>
        <source>Permission to move this task to the trash hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para enviar esta tarea a la papelera.</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete it.</source>
        <translation>No se pudo completar.</translation>
    </message>
    <message>
        <source>Couldn&apos;t record this change: an earlier change to this task hasn&apos;t been confirmed. Review the pending actions.</source>
        <translation>No se pudo registrar este cambio: un cambio anterior de esta tarea no está confirmado. Revisa las acciones pendientes.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the trash.</source>
        <translation>No se pudo cargar la papelera.</translation>
    </message>
    <message>
        <source>Permission to move this task hasn&apos;t been confirmed.</source>
        <translation>No hay permiso confirmado para mover esta tarea.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the settings.</source>
        <translation>No se pudo cargar la configuración.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the performance data.</source>
        <translation>No se pudo cargar el rendimiento.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the local copy after the access was revoked.</source>
        <translation>No se pudo actualizar la copia local tras la revocación.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load shared items.</source>
        <translation>No se pudieron cargar los compartidos.</translation>
    </message>
    <message>
        <source>The status isn&apos;t in the owner&apos;s catalog or its category doesn&apos;t match.</source>
        <translation>El estado no pertenece al catálogo del dueño o su categoría no coincide.</translation>
    </message>
    <message>
        <source>Couldn&apos;t update the tasks.</source>
        <translation>No se pudieron actualizar las tareas.</translation>
    </message>
</context>
<context>
    <name>zidurez::ZidurezEditorHost</name>
    <message>
        <source>Read-only: %1</source>
        <translation>Solo lectura: %1</translation>
    </message>
    <message>
        <source>The copied content has unsupported elements and stays on the clipboard.</source>
        <translation>El contenido copiado contiene elementos no compatibles y permanece en el portapapeles.</translation>
    </message>
    <message>
        <source>Editor origin not verified.</source>
        <translation>Origen del editor no verificado.</translation>
    </message>
    <message>
        <source>Editor bundle not available.</source>
        <translation>Bundle del editor no disponible.</translation>
    </message>
    <message>
        <source>Editor bridge gave no verified response.</source>
        <translation>Bridge del editor sin respuesta verificada.</translation>
    </message>
    <message>
        <source>The editor failed to initialize.</source>
        <translation>Falló la inicialización del editor.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the demo editor.</source>
        <translation>No se pudo cargar el editor sintético.</translation>
    </message>
    <message>
        <source>The editor page stopped working; typing not yet handed over is lost.</source>
        <translation>La página del editor dejó de funcionar; lo escrito que aún no se había entregado se ha perdido.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load the editor.</source>
        <translation>No se pudo cargar el editor.</translation>
    </message>
</context>
<context>
    <name>zidurez::ZidurezRichContent</name>
    <message>
        <source>Couldn&apos;t display this part of the content.</source>
        <translation>No se pudo mostrar esta parte del contenido.</translation>
    </message>
    <message>
        <source>Some elements are only partly shown; the original content stays saved.</source>
        <translation>Algunos elementos se muestran parcialmente; el contenido original permanece guardado.</translation>
    </message>
</context>
</TS>
